<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ClusterRangeDialog</name>
    <message>
        <source>Select cluster range</source>
        <translation>选择簇范围</translation>
    </message>
</context>
<context>
    <name>DriveDialog</name>
    <message>
        <source>Select drive</source>
        <translation>选择驱动器</translation>
    </message>
    <message>
        <source>Logical drive</source>
        <translation>逻辑驱动器</translation>
    </message>
    <message>
        <source>Physical drive</source>
        <translation>物理驱动器</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>预览(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Find logical drives...</source>
        <translation>查找逻辑驱动器(&amp;F)...</translation>
    </message>
    <message>
        <source>&amp;Rescan drives</source>
        <translation>重新扫描驱动器(&amp;R)</translation>
    </message>
    <message>
        <source>Save disk &amp;image...</source>
        <translation>保存磁盘映像(&amp;I)...</translation>
    </message>
    <message>
        <source>Save disk image</source>
        <translation>保存磁盘映像</translation>
    </message>
    <message>
        <source>Disk images (*.img);;All files (*)</source>
        <translation>磁盘映像 (*.img);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Save partition table script...</source>
        <translation>保存分区表脚本...</translation>
    </message>
    <message>
        <source>Save partition table script</source>
        <translation>保存分区表脚本</translation>
    </message>
    <message>
        <source>sfdisk scripts (*.sfdisk)</source>
        <translation>sfdisk 脚本 (*.sfdisk)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a disk or image, not a file for the script: nothing was written. Choose another file.</source>
        <translation>“%1”是磁盘或映像，不是用于脚本的文件：未写入任何内容。请选择其他文件。</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;.</source>
        <translation>无法写入“%1”。</translation>
    </message>
    <message>
        <source>There is no FAT drive on %1 to put in a partition table.</source>
        <translation>%1 上没有可放入分区表的 FAT 驱动器。</translation>
    </message>
    <message>
        <source>The partition table script is in &apos;%1&apos;. Nothing has been written to the disk: review the script, then apply it with sfdisk yourself.</source>
        <translation>分区表脚本已保存到“%1”。磁盘未被写入任何内容：请检查脚本，然后自行用 sfdisk 应用。</translation>
    </message>
    <message>
        <source>%1 exists already and has no map to go on from. Replace it?</source>
        <translation>%1 已存在，且没有可继续的映射文件。是否替换？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Use FAT:</source>
        <translation>使用 FAT:</translation>
    </message>
    <message>
        <source>Skip bad clusters</source>
        <translation>跳过坏簇</translation>
    </message>
    <message>
        <source>Notice: Select a logical  drive to recover data. Optionally find logical drives on an existing physical/logical one.</source>
        <translation>注意: 选择一个逻辑驱动器来恢复数据。也可以在现有的物理/逻辑驱动器上查找逻辑驱动器。</translation>
    </message>
</context>
<context>
    <name>DrivePreviewDialog</name>
    <message>
        <source>Preview logical drive</source>
        <translation>预览逻辑驱动器</translation>
    </message>
    <message>
        <source>Physical sector:</source>
        <translation>物理扇区:</translation>
    </message>
    <message>
        <source>Total sectors:</source>
        <translation>扇区总数:</translation>
    </message>
    <message>
        <source>Sectors per cluster:</source>
        <translation>每簇扇区数:</translation>
    </message>
    <message>
        <source>FAT type detected:</source>
        <translation>检测到的 FAT 类型:</translation>
    </message>
    <message>
        <source>OEM name:</source>
        <translation>OEM 名称:</translation>
    </message>
    <message>
        <source>Volume label:</source>
        <translation>卷标:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <source>Root directory (unsorted):</source>
        <translation>根目录 (未排序):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>FatSelectionDialog</name>
    <message>
        <source>Select FAT</source>
        <translation>选择 FAT</translation>
    </message>
    <message>
        <source>The data to be read is determined via corresponding clusters from:</source>
        <translation>要读取的数据由以下来源的相应簇确定:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: 如果数据已被删除或驱动器已被快速格式化，请选择 &apos;no FAT&apos;!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>LimitedFontDialog</name>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>字体:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>示例:</translation>
    </message>
</context>
<context>
    <name>PermissionNotice</name>
    <message>
        <source>Could not read %1: %2.</source>
        <translation>无法读取 %1: %2。</translation>
    </message>
    <message>
        <source>The system&apos;s disk service (UDisks2) did not grant read access: %1.</source>
        <translation>系统的磁盘服务 (UDisks2) 未授予读取权限: %1。</translation>
    </message>
    <message>
        <source>Open an image of the disk instead.</source>
        <translation>请改为打开磁盘的映像文件。</translation>
    </message>
    <message>
        <source>Choose &quot;Rescan drives&quot; and allow access when the system asks for your password, or open an image of the disk.</source>
        <translation>请选择“重新查找驱动器”，并在系统要求输入密码时允许访问，或者打开磁盘的映像文件。</translation>
    </message>
    <message>
        <source>Run the program with the rights to read disks (for example as a member of the group &quot;disk&quot;), or open an image of the disk.</source>
        <translation>请以有权读取磁盘的身份 (例如 &quot;disk&quot; 组的成员) 运行本程序，或者打开磁盘的映像文件。</translation>
    </message>
</context>
<context>
    <name>PictureView</name>
    <message>
        <source>This file is no picture that can be shown.</source>
        <translation>此文件不是可以显示的图片。</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;All</source>
        <translation>全部(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>重命名(&amp;R)</translation>
    </message>
</context>
<context>
    <name>RangeDialog</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Size to scan:</source>
        <translation>扫描大小:</translation>
    </message>
</context>
<context>
    <name>ReadingModeDialog</name>
    <message>
        <source>Select reading mode</source>
        <translation>选择读取方式</translation>
    </message>
    <message>
        <source>The data to be read is found in the clusters:</source>
        <translation>要读取的数据按以下方式在簇中查找:</translation>
    </message>
    <message>
        <source>Note: select &apos;around clusters in use&apos; for a deleted file, whose entry no longer says where all of its clusters lie!</source>
        <translation>注意: 已删除的文件请选择 &apos;绕过使用中的簇&apos;, 其目录项已不能说明所有簇的位置!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ReadingModes</name>
    <message>
        <source>as recorded</source>
        <translation>按记录</translation>
    </message>
    <message>
        <source>around clusters in use</source>
        <translation>绕过使用中的簇</translation>
    </message>
    <message>
        <source>consecutive clusters</source>
        <translation>连续的簇</translation>
    </message>
    <message>
        <source>each file&apos;s default</source>
        <translation>每个文件的默认方式</translation>
    </message>
</context>
<context>
    <name>SaveNotice</name>
    <message>
        <source>Files saved: %1</source>
        <translation>已保存的文件: %1</translation>
    </message>
    <message>
        <source>Files not saved (they could not be read or written): %1</source>
        <translation>未保存的文件 (无法读取或写入): %1</translation>
    </message>
    <message>
        <source>Files and folders kept as they were (not replaced): %1</source>
        <translation>保持原样的文件和文件夹 (未替换): %1</translation>
    </message>
    <message>
        <source>Sectors that could not be read, saved as zeros: %1</source>
        <translation>无法读取、以零保存的扇区: %1</translation>
    </message>
    <message>
        <source>The target drive is full: the save stopped there.</source>
        <translation>目标驱动器已满: 保存在此停止。</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>保存已取消。</translation>
    </message>
    <message>
        <source>Files saved short, their data ending before their size: %1 (%2 bytes missing)</source>
        <translation>保存不完整的文件 (数据在其大小之前结束): %1 (缺少 %2 字节)</translation>
    </message>
    <message>
        <source>The save stopped at a read error; the file being saved was removed.</source>
        <translation>保存在读取错误处停止; 正在保存的文件已删除。</translation>
    </message>
    <message>
        <source>Save finished</source>
        <translation>保存完成</translation>
    </message>
    <message>
        <source>Save incomplete</source>
        <translation>保存未完成</translation>
    </message>
    <message>
        <source>Saved into %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Deleted files left out, another file holding their first cluster: %1</source>
        <translation>未保存的已删除文件 (其首簇已被其他文件占用): %1</translation>
    </message>
</context>
<context>
    <name>SectorRangeDialog</name>
    <message>
        <source>Select sector range</source>
        <translation>选择扇区范围</translation>
    </message>
</context>
<context>
    <name>TDriveInfoDialog</name>
    <message>
        <source>Drive Info</source>
        <translation>驱动器信息</translation>
    </message>
    <message>
        <source>Drive:</source>
        <translation>驱动器:</translation>
    </message>
    <message>
        <source>Physical cylinders:</source>
        <translation>物理柱面数:</translation>
    </message>
    <message>
        <source>Physical heads:</source>
        <translation>物理磁头数:</translation>
    </message>
    <message>
        <source>Physical sectors per track:</source>
        <translation>每磁道物理扇区数:</translation>
    </message>
    <message>
        <source>Physical sectors:</source>
        <translation>物理扇区数:</translation>
    </message>
    <message>
        <source>Bytes in a sector:</source>
        <translation>每扇区字节数:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Use file mask to search for all files that match the file mask (e.g. &apos;*NOTE*.TXT&apos; will search all .TXT-files including the word &apos;NOTE&apos; )</source>
        <translation>使用文件掩码查找与之匹配的所有文件 (例如 &apos;*NOTE*.TXT&apos; 将查找名称中含有 &apos;NOTE&apos; 的所有 .TXT 文件)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示:</translation>
    </message>
    <message>
        <source>Scanning:</source>
        <translation>正在扫描:</translation>
    </message>
    <message>
        <source>Hits:</source>
        <translation>命中:</translation>
    </message>
    <message>
        <source>Found:</source>
        <translation>找到:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>开始(&amp;S)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>TItemPropertiesDialog</name>
    <message>
        <source>Item properties</source>
        <translation>项目属性</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名称:</translation>
    </message>
    <message>
        <source>Cluster:</source>
        <translation>簇:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Condition:</source>
        <translation>状况:</translation>
    </message>
    <message>
        <source>Content:</source>
        <translation>内容:</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Open image</source>
        <translation>打开映像</translation>
    </message>
    <message>
        <source>Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)</source>
        <translation>磁盘映像 (*.img *.ima *.dd *.raw *.bin *.vfd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>ZEKELMAR</source>
        <translation>Vestrand 数据恢复</translation>
    </message>
    <message>
        <source>&amp;Drive...</source>
        <translation>驱动器(&amp;D)...</translation>
    </message>
    <message>
        <source>Select a logical drive to access</source>
        <translation>选择要访问的逻辑驱动器</translation>
    </message>
    <message>
        <source>Open &amp;image...</source>
        <translation>打开映像(&amp;I)...</translation>
    </message>
    <message>
        <source>Open disk image files as devices</source>
        <translation>将磁盘映像文件作为设备打开</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>重命名(&amp;R)...</translation>
    </message>
    <message>
        <source>Rename selected file or folder</source>
        <translation>重命名所选文件或文件夹</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>属性(&amp;P)...</translation>
    </message>
    <message>
        <source>Set properties of selected file or folder</source>
        <translation>设置所选文件或文件夹的属性</translation>
    </message>
    <message>
        <source>&amp;hex dump...</source>
        <translation>十六进制(&amp;H)...</translation>
    </message>
    <message>
        <source>View file as hex dump</source>
        <translation>以十六进制查看文件</translation>
    </message>
    <message>
        <source>&amp;text...</source>
        <translation>文本(&amp;T)...</translation>
    </message>
    <message>
        <source>View file as text</source>
        <translation>以文本查看文件</translation>
    </message>
    <message>
        <source>&amp;Save to...</source>
        <translation>保存到(&amp;S)...</translation>
    </message>
    <message>
        <source>Save selected files and folders</source>
        <translation>保存所选文件和文件夹</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>查找(&amp;F)...</translation>
    </message>
    <message>
        <source>Search for specific files and directories in the deleted, lost and root folders</source>
        <translation>在已删除、丢失和根文件夹中查找指定的文件和目录</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>选项(&amp;O)...</translation>
    </message>
    <message>
        <source>Set program options</source>
        <translation>设置程序选项</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>退出程序</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>Select all items</source>
        <translation>选择所有项目</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>反向选择(&amp;I)</translation>
    </message>
    <message>
        <source>Invert the selected items</source>
        <translation>反转所选项目</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>工具栏(&amp;T)</translation>
    </message>
    <message>
        <source>Toggle the display of the toolbar</source>
        <translation>显示或隐藏工具栏</translation>
    </message>
    <message>
        <source>Stat&amp;us bar</source>
        <translation>状态栏(&amp;U)</translation>
    </message>
    <message>
        <source>Toggle the display of the status bar</source>
        <translation>显示或隐藏状态栏</translation>
    </message>
    <message>
        <source>&amp;Large Icons</source>
        <translation>大图标(&amp;L)</translation>
    </message>
    <message>
        <source>Display items as large icons</source>
        <translation>以大图标显示项目</translation>
    </message>
    <message>
        <source>&amp;Small Icons</source>
        <translation>小图标(&amp;S)</translation>
    </message>
    <message>
        <source>Display items as small icons</source>
        <translation>以小图标显示项目</translation>
    </message>
    <message>
        <source>L&amp;ist</source>
        <translation>列表(&amp;I)</translation>
    </message>
    <message>
        <source>Display items as list</source>
        <translation>以列表显示项目</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>详细信息(&amp;D)</translation>
    </message>
    <message>
        <source>Display items as detailed report</source>
        <translation>以详细信息显示项目</translation>
    </message>
    <message>
        <source>by &amp;name</source>
        <translation>按名称(&amp;N)</translation>
    </message>
    <message>
        <source>by &amp;date</source>
        <translation>按日期(&amp;D)</translation>
    </message>
    <message>
        <source>by &amp;size</source>
        <translation>按大小(&amp;S)</translation>
    </message>
    <message>
        <source>by &amp;type</source>
        <translation>按类型(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;descending order</source>
        <translation>降序(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;ascending order</source>
        <translation>升序(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Drive info...</source>
        <translation>驱动器信息(&amp;D)...</translation>
    </message>
    <message>
        <source>Show physical drive information</source>
        <translation>显示物理驱动器信息</translation>
    </message>
    <message>
        <source>&amp;System info...</source>
        <translation>系统信息(&amp;S)...</translation>
    </message>
    <message>
        <source>Show system information</source>
        <translation>显示系统信息</translation>
    </message>
    <message>
        <source>&amp;Find lost data...</source>
        <translation>查找丢失的数据(&amp;F)...</translation>
    </message>
    <message>
        <source>Find lost data on selected drive</source>
        <translation>在所选驱动器上查找丢失的数据</translation>
    </message>
    <message>
        <source>&amp;Help topics</source>
        <translation>帮助主题(&amp;H)</translation>
    </message>
    <message>
        <source>List help topics</source>
        <translation>列出帮助主题</translation>
    </message>
    <message>
        <source>&amp;Maroven home page</source>
        <translation>Maroven 主页(&amp;M)</translation>
    </message>
    <message>
        <source>Go to homepage</source>
        <translation>转到主页</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>关于(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Save  to...</source>
        <translation>保存到(&amp;S)...</translation>
    </message>
    <message>
        <source>View as &amp;hex dump...</source>
        <translation>以十六进制查看(&amp;H)...</translation>
    </message>
    <message>
        <source>View as &amp;text...</source>
        <translation>以文本查看(&amp;T)...</translation>
    </message>
    <message>
        <source>Open drive</source>
        <translation>打开驱动器</translation>
    </message>
    <message>
        <source>Save file/directory</source>
        <translation>保存文件/目录</translation>
    </message>
    <message>
        <source>Find files</source>
        <translation>查找文件</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>查找丢失的数据</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>上一级文件夹</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Large icons</source>
        <translation>大图标</translation>
    </message>
    <message>
        <source>Small icons</source>
        <translation>小图标</translation>
    </message>
    <message>
        <source>List</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详细信息</translation>
    </message>
    <message>
        <source>&amp;Object</source>
        <translation>对象(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;View as...</source>
        <translation>查看方式(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>查看(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Arrange items...</source>
        <translation>排列项目(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>信息(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;picture...</source>
        <translation>图片(&amp;P)...</translation>
    </message>
    <message>
        <source>View file as picture</source>
        <translation>以图片查看文件</translation>
    </message>
    <message>
        <source>View as p&amp;icture...</source>
        <translation>以图片查看(&amp;I)...</translation>
    </message>
</context>
<context>
    <name>TOptionsDialog</name>
    <message>
        <source>United States</source>
        <translation>美国</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>希腊语</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>波罗的海语</translation>
    </message>
    <message>
        <source>Western European</source>
        <translation>西欧</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>中欧</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>西里尔文</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>土耳其语</translation>
    </message>
    <message>
        <source>Western European with euro</source>
        <translation>西欧 (含欧元符号)</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>葡萄牙语</translation>
    </message>
    <message>
        <source>Icelandic</source>
        <translation>冰岛语</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>希伯来语</translation>
    </message>
    <message>
        <source>Canadian French</source>
        <translation>加拿大法语</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>阿拉伯语</translation>
    </message>
    <message>
        <source>Nordic</source>
        <translation>北欧</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>俄语</translation>
    </message>
    <message>
        <source>Modern Greek</source>
        <translation>现代希腊语</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>泰语</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韩语</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁体中文</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Drive access</source>
        <translation>驱动器访问</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>文件列表</translation>
    </message>
    <message>
        <source>S&amp;elect...</source>
        <translation>选择(&amp;E)...</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>字体:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>示例:</translation>
    </message>
    <message>
        <source>Deleted character</source>
        <translation>删除字符</translation>
    </message>
    <message>
        <source>1 Byte (Ansi):</source>
        <translation>1 字节 (Ansi):</translation>
    </message>
    <message>
        <source>2 Byte (multi-byte):</source>
        <translation>2 字节 (多字节):</translation>
    </message>
    <message>
        <source>Lost files</source>
        <translation>丢失的文件</translation>
    </message>
    <message>
        <source>Find lost files</source>
        <translation>查找丢失的文件</translation>
    </message>
    <message>
        <source>(files not referenced from a directory)</source>
        <translation>(没有目录引用的文件)</translation>
    </message>
    <message>
        <source>Default file size:</source>
        <translation>默认文件大小:</translation>
    </message>
    <message>
        <source>Names and times</source>
        <translation>名称和时间</translation>
    </message>
    <message>
        <source>Keep the original modification time of saved files</source>
        <translation>保留所保存文件的原始修改时间</translation>
    </message>
    <message>
        <source>Code page of short names:</source>
        <translation>短文件名的代码页:</translation>
    </message>
    <message>
        <source>Physical drives (Win9x)</source>
        <translation>物理驱动器 (Win9x)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13)</source>
        <translation>使用 BIOS 服务 (INT13)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13 Extensions)</source>
        <translation>使用 BIOS 服务 (INT13 扩展)</translation>
    </message>
    <message>
        <source>Logical drives (Win9x)</source>
        <translation>逻辑驱动器 (Win9x)</translation>
    </message>
    <message>
        <source>Use Windows &apos;absolute read&apos; services (INT25) </source>
        <translation>使用 Windows &apos;绝对读取&apos; 服务 (INT25) </translation>
    </message>
    <message>
        <source>Enable read-ahead caching</source>
        <translation>启用预读缓存</translation>
    </message>
    <message>
        <source>Enable Windows serious error messages</source>
        <translation>启用 Windows 严重错误消息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>If you save the options any lost or deleted data<byte value="xd"/>on the system drive may be overwritten!<byte value="xd"/><byte value="xd"/>Are you sure to proceed?</source>
        <translation>如果保存选项，系统驱动器上丢失或删除的数据<byte value="xd"/>可能会被覆盖!<byte value="xd"/><byte value="xd"/>确定要继续吗?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
</context>
<context>
    <name>TViewerDialog</name>
    <message>
        <source>View</source>
        <translation>查看</translation>
    </message>
    <message>
        <source>View as text: </source>
        <translation>以文本查看: </translation>
    </message>
    <message>
        <source>[The first %1 of %2 bytes are shown.]</source>
        <translation>[显示了 %2 字节中的前 %1 字节。]</translation>
    </message>
    <message>
        <source>View as hex: </source>
        <translation>以十六进制查看: </translation>
    </message>
    <message>
        <source>View as picture: </source>
        <translation>以图片查看: </translation>
    </message>
</context>
<context>
    <name>TargetFolderDialog</name>
    <message>
        <source>Select Directory...</source>
        <translation>选择目录...</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>目录:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The data to be written are determined via corresponding clusters from:</source>
        <translation>要写入的数据由以下来源的相应簇确定:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: 如果数据已被删除或驱动器已被快速格式化，请选择 &apos;no FAT&apos;!</translation>
    </message>
    <message>
        <source>Notice: It is recommended to save the lost/deleted data on another drive! Otherwise other lost/deleted data could be overwritten.</source>
        <translation>注意: 建议将丢失/删除的数据保存到另一个驱动器! 否则其他丢失/删除的数据可能会被覆盖。</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Welcome to Vestrand</source>
        <translation>欢迎使用 Vestrand</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Recover deleted files</source>
        <translation>恢复已删除的文件</translation>
    </message>
    <message>
        <source>Select logical drive</source>
        <translation>选择逻辑驱动器</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Deleted&apos;</source>
        <translation>在文件夹 &apos;Deleted&apos; 中选择您的文件</translation>
    </message>
    <message>
        <source>Save your files</source>
        <translation>保存您的文件</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>查找丢失的数据</translation>
    </message>
    <message>
        <source>(if data is lost due to quick-formatting, system crash, etc.)</source>
        <translation>(如果数据因快速格式化、系统崩溃等原因丢失)</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Lost&apos;</source>
        <translation>在文件夹 &apos;Lost&apos; 中选择您的文件</translation>
    </message>
    <message>
        <source>Find lost drive</source>
        <translation>查找丢失的驱动器</translation>
    </message>
    <message>
        <source>(e.g. if the partition table is lost)</source>
        <translation>(例如分区表丢失时)</translation>
    </message>
    <message>
        <source>Select physical drive</source>
        <translation>选择物理驱动器</translation>
    </message>
    <message>
        <source>Find logical drive</source>
        <translation>查找逻辑驱动器</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Root&apos;</source>
        <translation>在文件夹 &apos;Root&apos; 中选择您的文件</translation>
    </message>
</context>
</TS>
