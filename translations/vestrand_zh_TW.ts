<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>ClusterRangeDialog</name>
    <message>
        <source>Select cluster range</source>
        <translation>選擇叢集範圍</translation>
    </message>
</context>
<context>
    <name>DriveDialog</name>
    <message>
        <source>Select drive</source>
        <translation>選擇磁碟機</translation>
    </message>
    <message>
        <source>Logical drive</source>
        <translation>邏輯磁碟機</translation>
    </message>
    <message>
        <source>Physical drive</source>
        <translation>實體磁碟機</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>預覽(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Find logical drives...</source>
        <translation>尋找邏輯磁碟機(&amp;F)...</translation>
    </message>
    <message>
        <source>&amp;Rescan drives</source>
        <translation>重新掃描磁碟機(&amp;R)</translation>
    </message>
    <message>
        <source>Save disk &amp;image...</source>
        <translation>儲存磁碟映像(&amp;I)...</translation>
    </message>
    <message>
        <source>Save disk image</source>
        <translation>儲存磁碟映像</translation>
    </message>
    <message>
        <source>Disk images (*.img);;All files (*)</source>
        <translation>磁碟映像 (*.img);;所有檔案 (*)</translation>
    </message>
    <message>
        <source>Save partition table script...</source>
        <translation>儲存分割表指令碼...</translation>
    </message>
    <message>
        <source>Save partition table script</source>
        <translation>儲存分割表指令碼</translation>
    </message>
    <message>
        <source>sfdisk scripts (*.sfdisk)</source>
        <translation>sfdisk 指令碼 (*.sfdisk)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有檔案 (*)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a disk or image, not a file for the script: nothing was written. Choose another file.</source>
        <translation>「%1」是磁碟或映像檔，不是指令碼用的檔案：未寫入任何內容。請選擇其他檔案。</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;.</source>
        <translation>無法寫入「%1」。</translation>
    </message>
    <message>
        <source>There is no FAT drive on %1 to put in a partition table.</source>
        <translation>%1 上沒有可放入分割表的 FAT 磁碟機。</translation>
    </message>
    <message>
        <source>The partition table script is in &apos;%1&apos;. Nothing has been written to the disk: review the script, then apply it with sfdisk yourself.</source>
        <translation>分割表指令碼已儲存至「%1」。磁碟未被寫入任何內容：請檢查指令碼，然後自行用 sfdisk 套用。</translation>
    </message>
    <message>
        <source>%1 exists already and has no map to go on from. Replace it?</source>
        <translation>%1 已存在，且沒有可繼續的對應檔。是否取代？</translation>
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
        <translation>略過損壞的叢集</translation>
    </message>
    <message>
        <source>Notice: Select a logical  drive to recover data. Optionally find logical drives on an existing physical/logical one.</source>
        <translation>注意: 選擇一個邏輯磁碟機來復原資料。也可以在現有的實體/邏輯磁碟機上尋找邏輯磁碟機。</translation>
    </message>
</context>
<context>
    <name>DrivePreviewDialog</name>
    <message>
        <source>Preview logical drive</source>
        <translation>預覽邏輯磁碟機</translation>
    </message>
    <message>
        <source>Physical sector:</source>
        <translation>實體磁區:</translation>
    </message>
    <message>
        <source>Total sectors:</source>
        <translation>磁區總數:</translation>
    </message>
    <message>
        <source>Sectors per cluster:</source>
        <translation>每叢集磁區數:</translation>
    </message>
    <message>
        <source>FAT type detected:</source>
        <translation>偵測到的 FAT 類型:</translation>
    </message>
    <message>
        <source>OEM name:</source>
        <translation>OEM 名稱:</translation>
    </message>
    <message>
        <source>Volume label:</source>
        <translation>磁碟區標籤:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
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
        <translation>根目錄 (未排序):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>FatSelectionDialog</name>
    <message>
        <source>Select FAT</source>
        <translation>選擇 FAT</translation>
    </message>
    <message>
        <source>The data to be read is determined via corresponding clusters from:</source>
        <translation>要讀取的資料由以下來源的對應叢集決定:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: 如果資料已被刪除或磁碟機已被快速格式化，請選擇 &apos;no FAT&apos;!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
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
        <translation>字型</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>字型:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>範例:</translation>
    </message>
</context>
<context>
    <name>PermissionNotice</name>
    <message>
        <source>Could not read %1: %2.</source>
        <translation>無法讀取 %1: %2。</translation>
    </message>
    <message>
        <source>The system&apos;s disk service (UDisks2) did not grant read access: %1.</source>
        <translation>系統的磁碟服務 (UDisks2) 未授予讀取權限: %1。</translation>
    </message>
    <message>
        <source>Open an image of the disk instead.</source>
        <translation>請改為開啟磁碟的映像檔。</translation>
    </message>
    <message>
        <source>Choose &quot;Rescan drives&quot; and allow access when the system asks for your password, or open an image of the disk.</source>
        <translation>請選擇「重新尋找磁碟機」，並在系統要求輸入密碼時允許存取，或者開啟磁碟的映像檔。</translation>
    </message>
    <message>
        <source>Run the program with the rights to read disks (for example as a member of the group &quot;disk&quot;), or open an image of the disk.</source>
        <translation>請以有權讀取磁碟的身分 (例如 &quot;disk&quot; 群組的成員) 執行本程式，或者開啟磁碟的映像檔。</translation>
    </message>
</context>
<context>
    <name>PictureView</name>
    <message>
        <source>This file is no picture that can be shown.</source>
        <translation>此檔案不是可以顯示的圖片。</translation>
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
        <translation>重新命名(&amp;R)</translation>
    </message>
</context>
<context>
    <name>RangeDialog</name>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Size to scan:</source>
        <translation>掃描大小:</translation>
    </message>
</context>
<context>
    <name>ReadingModeDialog</name>
    <message>
        <source>Select reading mode</source>
        <translation>選擇讀取方式</translation>
    </message>
    <message>
        <source>The data to be read is found in the clusters:</source>
        <translation>要讀取的資料按以下方式在簇中尋找:</translation>
    </message>
    <message>
        <source>Note: select &apos;around clusters in use&apos; for a deleted file, whose entry no longer says where all of its clusters lie!</source>
        <translation>注意: 已刪除的檔案請選擇 &apos;繞過使用中的簇&apos;, 其目錄項已不能說明所有簇的位置!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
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
        <translation>按記錄</translation>
    </message>
    <message>
        <source>around clusters in use</source>
        <translation>繞過使用中的簇</translation>
    </message>
    <message>
        <source>consecutive clusters</source>
        <translation>連續的簇</translation>
    </message>
    <message>
        <source>each file&apos;s default</source>
        <translation>每個檔案的預設方式</translation>
    </message>
</context>
<context>
    <name>SaveNotice</name>
    <message>
        <source>Files saved: %1</source>
        <translation>已儲存的檔案: %1</translation>
    </message>
    <message>
        <source>Files not saved (they could not be read or written): %1</source>
        <translation>未儲存的檔案 (無法讀取或寫入): %1</translation>
    </message>
    <message>
        <source>Files and folders kept as they were (not replaced): %1</source>
        <translation>保持原樣的檔案和資料夾 (未取代): %1</translation>
    </message>
    <message>
        <source>Sectors that could not be read, saved as zeros: %1</source>
        <translation>無法讀取、以零儲存的磁區: %1</translation>
    </message>
    <message>
        <source>The target drive is full: the save stopped there.</source>
        <translation>目標磁碟機已滿: 儲存在此停止。</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>儲存已取消。</translation>
    </message>
    <message>
        <source>Files saved short, their data ending before their size: %1 (%2 bytes missing)</source>
        <translation>儲存不完整的檔案 (資料在其大小之前結束): %1 (缺少 %2 位元組)</translation>
    </message>
    <message>
        <source>The save stopped at a read error; the file being saved was removed.</source>
        <translation>儲存在讀取錯誤處停止; 正在儲存的檔案已刪除。</translation>
    </message>
    <message>
        <source>Save finished</source>
        <translation>儲存完成</translation>
    </message>
    <message>
        <source>Save incomplete</source>
        <translation>儲存未完成</translation>
    </message>
    <message>
        <source>Saved into %1</source>
        <translation>已儲存到 %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>開啟資料夾</translation>
    </message>
    <message>
        <source>Deleted files left out, another file holding their first cluster: %1</source>
        <translation>未儲存的已刪除檔案 (其首叢集已被其他檔案佔用): %1</translation>
    </message>
</context>
<context>
    <name>SectorRangeDialog</name>
    <message>
        <source>Select sector range</source>
        <translation>選擇磁區範圍</translation>
    </message>
</context>
<context>
    <name>TDriveInfoDialog</name>
    <message>
        <source>Drive Info</source>
        <translation>磁碟機資訊</translation>
    </message>
    <message>
        <source>Drive:</source>
        <translation>磁碟機:</translation>
    </message>
    <message>
        <source>Physical cylinders:</source>
        <translation>實體磁柱數:</translation>
    </message>
    <message>
        <source>Physical heads:</source>
        <translation>實體磁頭數:</translation>
    </message>
    <message>
        <source>Physical sectors per track:</source>
        <translation>每磁軌實體磁區數:</translation>
    </message>
    <message>
        <source>Physical sectors:</source>
        <translation>實體磁區數:</translation>
    </message>
    <message>
        <source>Bytes in a sector:</source>
        <translation>每磁區位元組數:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>尋找</translation>
    </message>
    <message>
        <source>Use file mask to search for all files that match the file mask (e.g. &apos;*NOTE*.TXT&apos; will search all .TXT-files including the word &apos;NOTE&apos; )</source>
        <translation>使用檔案遮罩尋找與之相符的所有檔案 (例如 &apos;*NOTE*.TXT&apos; 會尋找名稱中含有 &apos;NOTE&apos; 的所有 .TXT 檔案)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名稱:</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>提示:</translation>
    </message>
    <message>
        <source>Scanning:</source>
        <translation>正在掃描:</translation>
    </message>
    <message>
        <source>Hits:</source>
        <translation>符合:</translation>
    </message>
    <message>
        <source>Found:</source>
        <translation>找到:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>開始(&amp;S)</translation>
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
        <translation>項目內容</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名稱:</translation>
    </message>
    <message>
        <source>Cluster:</source>
        <translation>叢集:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Condition:</source>
        <translation>狀況:</translation>
    </message>
    <message>
        <source>Content:</source>
        <translation>內容:</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Open image</source>
        <translation>開啟映像檔</translation>
    </message>
    <message>
        <source>Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)</source>
        <translation>磁碟映像檔 (*.img *.ima *.dd *.raw *.bin *.vfd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有檔案 (*)</translation>
    </message>
    <message>
        <source>ZEKELMAR</source>
        <translation>Vestrand 資料復原</translation>
    </message>
    <message>
        <source>&amp;Drive...</source>
        <translation>磁碟機(&amp;D)...</translation>
    </message>
    <message>
        <source>Select a logical drive to access</source>
        <translation>選擇要存取的邏輯磁碟機</translation>
    </message>
    <message>
        <source>Open &amp;image...</source>
        <translation>開啟映像檔(&amp;I)...</translation>
    </message>
    <message>
        <source>Open disk image files as devices</source>
        <translation>將磁碟映像檔當作裝置開啟</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>重新命名(&amp;R)...</translation>
    </message>
    <message>
        <source>Rename selected file or folder</source>
        <translation>重新命名選取的檔案或資料夾</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>內容(&amp;P)...</translation>
    </message>
    <message>
        <source>Set properties of selected file or folder</source>
        <translation>設定選取的檔案或資料夾的內容</translation>
    </message>
    <message>
        <source>&amp;hex dump...</source>
        <translation>十六進位(&amp;H)...</translation>
    </message>
    <message>
        <source>View file as hex dump</source>
        <translation>以十六進位檢視檔案</translation>
    </message>
    <message>
        <source>&amp;text...</source>
        <translation>文字(&amp;T)...</translation>
    </message>
    <message>
        <source>View file as text</source>
        <translation>以文字檢視檔案</translation>
    </message>
    <message>
        <source>&amp;Save to...</source>
        <translation>儲存到(&amp;S)...</translation>
    </message>
    <message>
        <source>Save selected files and folders</source>
        <translation>儲存選取的檔案和資料夾</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>尋找(&amp;F)...</translation>
    </message>
    <message>
        <source>Search for specific files and directories in the deleted, lost and root folders</source>
        <translation>在已刪除、遺失和根資料夾中尋找指定的檔案和目錄</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>選項(&amp;O)...</translation>
    </message>
    <message>
        <source>Set program options</source>
        <translation>設定程式選項</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>結束(&amp;X)</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>結束程式</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>全選(&amp;A)</translation>
    </message>
    <message>
        <source>Select all items</source>
        <translation>選取所有項目</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>反向選取(&amp;I)</translation>
    </message>
    <message>
        <source>Invert the selected items</source>
        <translation>反轉選取的項目</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>工具列(&amp;T)</translation>
    </message>
    <message>
        <source>Toggle the display of the toolbar</source>
        <translation>顯示或隱藏工具列</translation>
    </message>
    <message>
        <source>Stat&amp;us bar</source>
        <translation>狀態列(&amp;U)</translation>
    </message>
    <message>
        <source>Toggle the display of the status bar</source>
        <translation>顯示或隱藏狀態列</translation>
    </message>
    <message>
        <source>&amp;Large Icons</source>
        <translation>大圖示(&amp;L)</translation>
    </message>
    <message>
        <source>Display items as large icons</source>
        <translation>以大圖示顯示項目</translation>
    </message>
    <message>
        <source>&amp;Small Icons</source>
        <translation>小圖示(&amp;S)</translation>
    </message>
    <message>
        <source>Display items as small icons</source>
        <translation>以小圖示顯示項目</translation>
    </message>
    <message>
        <source>L&amp;ist</source>
        <translation>清單(&amp;I)</translation>
    </message>
    <message>
        <source>Display items as list</source>
        <translation>以清單顯示項目</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>詳細資料(&amp;D)</translation>
    </message>
    <message>
        <source>Display items as detailed report</source>
        <translation>以詳細資料顯示項目</translation>
    </message>
    <message>
        <source>by &amp;name</source>
        <translation>依名稱(&amp;N)</translation>
    </message>
    <message>
        <source>by &amp;date</source>
        <translation>依日期(&amp;D)</translation>
    </message>
    <message>
        <source>by &amp;size</source>
        <translation>依大小(&amp;S)</translation>
    </message>
    <message>
        <source>by &amp;type</source>
        <translation>依類型(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;descending order</source>
        <translation>遞減排序(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;ascending order</source>
        <translation>遞增排序(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Drive info...</source>
        <translation>磁碟機資訊(&amp;D)...</translation>
    </message>
    <message>
        <source>Show physical drive information</source>
        <translation>顯示實體磁碟機資訊</translation>
    </message>
    <message>
        <source>&amp;System info...</source>
        <translation>系統資訊(&amp;S)...</translation>
    </message>
    <message>
        <source>Show system information</source>
        <translation>顯示系統資訊</translation>
    </message>
    <message>
        <source>&amp;Find lost data...</source>
        <translation>尋找遺失的資料(&amp;F)...</translation>
    </message>
    <message>
        <source>Find lost data on selected drive</source>
        <translation>在選取的磁碟機上尋找遺失的資料</translation>
    </message>
    <message>
        <source>&amp;Help topics</source>
        <translation>說明主題(&amp;H)</translation>
    </message>
    <message>
        <source>List help topics</source>
        <translation>列出說明主題</translation>
    </message>
    <message>
        <source>&amp;Maroven home page</source>
        <translation>Maroven 首頁(&amp;M)</translation>
    </message>
    <message>
        <source>Go to homepage</source>
        <translation>前往首頁</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>關於(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Save  to...</source>
        <translation>儲存到(&amp;S)...</translation>
    </message>
    <message>
        <source>View as &amp;hex dump...</source>
        <translation>以十六進位檢視(&amp;H)...</translation>
    </message>
    <message>
        <source>View as &amp;text...</source>
        <translation>以文字檢視(&amp;T)...</translation>
    </message>
    <message>
        <source>Open drive</source>
        <translation>開啟磁碟機</translation>
    </message>
    <message>
        <source>Save file/directory</source>
        <translation>儲存檔案/目錄</translation>
    </message>
    <message>
        <source>Find files</source>
        <translation>尋找檔案</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>尋找遺失的資料</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>上一層資料夾</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Large icons</source>
        <translation>大圖示</translation>
    </message>
    <message>
        <source>Small icons</source>
        <translation>小圖示</translation>
    </message>
    <message>
        <source>List</source>
        <translation>清單</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細資料</translation>
    </message>
    <message>
        <source>&amp;Object</source>
        <translation>物件(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;View as...</source>
        <translation>檢視方式(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編輯(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>檢視(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Arrange items...</source>
        <translation>排列項目(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>資訊(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>工具(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>說明(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;picture...</source>
        <translation>圖片(&amp;P)...</translation>
    </message>
    <message>
        <source>View file as picture</source>
        <translation>以圖片檢視檔案</translation>
    </message>
    <message>
        <source>View as p&amp;icture...</source>
        <translation>以圖片檢視(&amp;I)...</translation>
    </message>
</context>
<context>
    <name>TOptionsDialog</name>
    <message>
        <source>United States</source>
        <translation>美國</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>希臘文</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>波羅的海文</translation>
    </message>
    <message>
        <source>Western European</source>
        <translation>西歐</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>中歐</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>斯拉夫文</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>土耳其文</translation>
    </message>
    <message>
        <source>Western European with euro</source>
        <translation>西歐 (含歐元符號)</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>葡萄牙文</translation>
    </message>
    <message>
        <source>Icelandic</source>
        <translation>冰島文</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>希伯來文</translation>
    </message>
    <message>
        <source>Canadian French</source>
        <translation>加拿大法文</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>阿拉伯文</translation>
    </message>
    <message>
        <source>Nordic</source>
        <translation>北歐</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>俄文</translation>
    </message>
    <message>
        <source>Modern Greek</source>
        <translation>現代希臘文</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>泰文</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日文</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韓文</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>選項</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>Drive access</source>
        <translation>磁碟機存取</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>檔案清單</translation>
    </message>
    <message>
        <source>S&amp;elect...</source>
        <translation>選擇(&amp;E)...</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>字型:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>範例:</translation>
    </message>
    <message>
        <source>Deleted character</source>
        <translation>刪除字元</translation>
    </message>
    <message>
        <source>1 Byte (Ansi):</source>
        <translation>1 位元組 (Ansi):</translation>
    </message>
    <message>
        <source>2 Byte (multi-byte):</source>
        <translation>2 位元組 (多位元組):</translation>
    </message>
    <message>
        <source>Lost files</source>
        <translation>遺失的檔案</translation>
    </message>
    <message>
        <source>Find lost files</source>
        <translation>尋找遺失的檔案</translation>
    </message>
    <message>
        <source>(files not referenced from a directory)</source>
        <translation>(沒有目錄參照的檔案)</translation>
    </message>
    <message>
        <source>Default file size:</source>
        <translation>預設檔案大小:</translation>
    </message>
    <message>
        <source>Names and times</source>
        <translation>名稱和時間</translation>
    </message>
    <message>
        <source>Keep the original modification time of saved files</source>
        <translation>保留所儲存檔案的原始修改時間</translation>
    </message>
    <message>
        <source>Code page of short names:</source>
        <translation>短檔名的字碼頁:</translation>
    </message>
    <message>
        <source>Physical drives (Win9x)</source>
        <translation>實體磁碟機 (Win9x)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13)</source>
        <translation>使用 BIOS 服務 (INT13)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13 Extensions)</source>
        <translation>使用 BIOS 服務 (INT13 延伸)</translation>
    </message>
    <message>
        <source>Logical drives (Win9x)</source>
        <translation>邏輯磁碟機 (Win9x)</translation>
    </message>
    <message>
        <source>Use Windows &apos;absolute read&apos; services (INT25) </source>
        <translation>使用 Windows &apos;絕對讀取&apos; 服務 (INT25) </translation>
    </message>
    <message>
        <source>Enable read-ahead caching</source>
        <translation>啟用預先讀取快取</translation>
    </message>
    <message>
        <source>Enable Windows serious error messages</source>
        <translation>啟用 Windows 嚴重錯誤訊息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>If you save the options any lost or deleted data<byte value="xd"/>on the system drive may be overwritten!<byte value="xd"/><byte value="xd"/>Are you sure to proceed?</source>
        <translation>如果儲存選項，系統磁碟機上遺失或刪除的資料<byte value="xd"/>可能會被覆寫!<byte value="xd"/><byte value="xd"/>確定要繼續嗎?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
</context>
<context>
    <name>TViewerDialog</name>
    <message>
        <source>View</source>
        <translation>檢視</translation>
    </message>
    <message>
        <source>View as text: </source>
        <translation>以文字檢視: </translation>
    </message>
    <message>
        <source>[The first %1 of %2 bytes are shown.]</source>
        <translation>[顯示了 %2 位元組中的前 %1 位元組。]</translation>
    </message>
    <message>
        <source>View as hex: </source>
        <translation>以十六進位檢視: </translation>
    </message>
    <message>
        <source>View as picture: </source>
        <translation>以圖片檢視: </translation>
    </message>
</context>
<context>
    <name>TargetFolderDialog</name>
    <message>
        <source>Select Directory...</source>
        <translation>選擇目錄...</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>目錄:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The data to be written are determined via corresponding clusters from:</source>
        <translation>要寫入的資料由以下來源的對應叢集決定:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: 如果資料已被刪除或磁碟機已被快速格式化，請選擇 &apos;no FAT&apos;!</translation>
    </message>
    <message>
        <source>Notice: It is recommended to save the lost/deleted data on another drive! Otherwise other lost/deleted data could be overwritten.</source>
        <translation>注意: 建議將遺失/刪除的資料儲存到另一個磁碟機! 否則其他遺失/刪除的資料可能會被覆寫。</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Welcome to Vestrand</source>
        <translation>歡迎使用 Vestrand</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Recover deleted files</source>
        <translation>復原已刪除的檔案</translation>
    </message>
    <message>
        <source>Select logical drive</source>
        <translation>選擇邏輯磁碟機</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Deleted&apos;</source>
        <translation>在資料夾 &apos;Deleted&apos; 中選取您的檔案</translation>
    </message>
    <message>
        <source>Save your files</source>
        <translation>儲存您的檔案</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>尋找遺失的資料</translation>
    </message>
    <message>
        <source>(if data is lost due to quick-formatting, system crash, etc.)</source>
        <translation>(如果資料因快速格式化、系統當機等原因遺失)</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Lost&apos;</source>
        <translation>在資料夾 &apos;Lost&apos; 中選取您的檔案</translation>
    </message>
    <message>
        <source>Find lost drive</source>
        <translation>尋找遺失的磁碟機</translation>
    </message>
    <message>
        <source>(e.g. if the partition table is lost)</source>
        <translation>(例如磁碟分割表遺失時)</translation>
    </message>
    <message>
        <source>Select physical drive</source>
        <translation>選擇實體磁碟機</translation>
    </message>
    <message>
        <source>Find logical drive</source>
        <translation>尋找邏輯磁碟機</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Root&apos;</source>
        <translation>在資料夾 &apos;Root&apos; 中選取您的檔案</translation>
    </message>
</context>
</TS>
