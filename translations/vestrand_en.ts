<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ClusterRangeDialog</name>
    <message>
        <source>Select cluster range</source>
        <translation>Select cluster range</translation>
    </message>
</context>
<context>
    <name>DriveDialog</name>
    <message>
        <source>Select drive</source>
        <translation>Select drive</translation>
    </message>
    <message>
        <source>Logical drive</source>
        <translation>Logical drive</translation>
    </message>
    <message>
        <source>Physical drive</source>
        <translation>Physical drive</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>&amp;Preview...</translation>
    </message>
    <message>
        <source>&amp;Find logical drives...</source>
        <translation>&amp;Find logical drives...</translation>
    </message>
    <message>
        <source>&amp;Rescan drives</source>
        <translation>&amp;Rescan drives</translation>
    </message>
    <message>
        <source>Save disk &amp;image...</source>
        <translation>Save disk &amp;image...</translation>
    </message>
    <message>
        <source>Save disk image</source>
        <translation>Save disk image</translation>
    </message>
    <message>
        <source>Disk images (*.img);;All files (*)</source>
        <translation>Disk images (*.img);;All files (*)</translation>
    </message>
    <message>
        <source>Save partition table script...</source>
        <translation>Save partition table script...</translation>
    </message>
    <message>
        <source>Save partition table script</source>
        <translation>Save partition table script</translation>
    </message>
    <message>
        <source>sfdisk scripts (*.sfdisk)</source>
        <translation>sfdisk scripts (*.sfdisk)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a disk or image, not a file for the script: nothing was written. Choose another file.</source>
        <translation>&apos;%1&apos; is a disk or image, not a file for the script: nothing was written. Choose another file.</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;.</source>
        <translation>Cannot write &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>There is no FAT drive on %1 to put in a partition table.</source>
        <translation>There is no FAT drive on %1 to put in a partition table.</translation>
    </message>
    <message>
        <source>The partition table script is in &apos;%1&apos;. Nothing has been written to the disk: review the script, then apply it with sfdisk yourself.</source>
        <translation>The partition table script is in &apos;%1&apos;. Nothing has been written to the disk: review the script, then apply it with sfdisk yourself.</translation>
    </message>
    <message>
        <source>%1 exists already and has no map to go on from. Replace it?</source>
        <translation>%1 exists already and has no map to go on from. Replace it?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Use FAT:</source>
        <translation>Use FAT:</translation>
    </message>
    <message>
        <source>Skip bad clusters</source>
        <translation>Skip bad clusters</translation>
    </message>
    <message>
        <source>Notice: Select a logical  drive to recover data. Optionally find logical drives on an existing physical/logical one.</source>
        <translation>Notice: Select a logical  drive to recover data. Optionally find logical drives on an existing physical/logical one.</translation>
    </message>
</context>
<context>
    <name>DrivePreviewDialog</name>
    <message>
        <source>Preview logical drive</source>
        <translation>Preview logical drive</translation>
    </message>
    <message>
        <source>Physical sector:</source>
        <translation>Physical sector:</translation>
    </message>
    <message>
        <source>Total sectors:</source>
        <translation>Total sectors:</translation>
    </message>
    <message>
        <source>Sectors per cluster:</source>
        <translation>Sectors per cluster:</translation>
    </message>
    <message>
        <source>FAT type detected:</source>
        <translation>FAT type detected:</translation>
    </message>
    <message>
        <source>OEM name:</source>
        <translation>OEM name:</translation>
    </message>
    <message>
        <source>Volume label:</source>
        <translation>Volume label:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>Date modified</translation>
    </message>
    <message>
        <source>Root directory (unsorted):</source>
        <translation>Root directory (unsorted):</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>FatSelectionDialog</name>
    <message>
        <source>Select FAT</source>
        <translation>Select FAT</translation>
    </message>
    <message>
        <source>The data to be read is determined via corresponding clusters from:</source>
        <translation>The data to be read is determined via corresponding clusters from:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LimitedFontDialog</name>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>Sample:</translation>
    </message>
</context>
<context>
    <name>PermissionNotice</name>
    <message>
        <source>Could not read %1: %2.</source>
        <translation>Could not read %1: %2.</translation>
    </message>
    <message>
        <source>The system&apos;s disk service (UDisks2) did not grant read access: %1.</source>
        <translation>The system&apos;s disk service (UDisks2) did not grant read access: %1.</translation>
    </message>
    <message>
        <source>Open an image of the disk instead.</source>
        <translation>Open an image of the disk instead.</translation>
    </message>
    <message>
        <source>Choose &quot;Rescan drives&quot; and allow access when the system asks for your password, or open an image of the disk.</source>
        <translation>Choose &quot;Rescan drives&quot; and allow access when the system asks for your password, or open an image of the disk.</translation>
    </message>
    <message>
        <source>Run the program with the rights to read disks (for example as a member of the group &quot;disk&quot;), or open an image of the disk.</source>
        <translation>Run the program with the rights to read disks (for example as a member of the group &quot;disk&quot;), or open an image of the disk.</translation>
    </message>
</context>
<context>
    <name>PictureView</name>
    <message>
        <source>This file is no picture that can be shown.</source>
        <translation>This file is no picture that can be shown.</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;All</source>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Rename</translation>
    </message>
</context>
<context>
    <name>RangeDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Size to scan:</source>
        <translation>Size to scan:</translation>
    </message>
</context>
<context>
    <name>ReadingModeDialog</name>
    <message>
        <source>Select reading mode</source>
        <translation>Select reading mode</translation>
    </message>
    <message>
        <source>The data to be read is found in the clusters:</source>
        <translation>The data to be read is found in the clusters:</translation>
    </message>
    <message>
        <source>Note: select &apos;around clusters in use&apos; for a deleted file, whose entry no longer says where all of its clusters lie!</source>
        <translation>Note: select &apos;around clusters in use&apos; for a deleted file, whose entry no longer says where all of its clusters lie!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ReadingModes</name>
    <message>
        <source>as recorded</source>
        <translation>as recorded</translation>
    </message>
    <message>
        <source>around clusters in use</source>
        <translation>around clusters in use</translation>
    </message>
    <message>
        <source>consecutive clusters</source>
        <translation>consecutive clusters</translation>
    </message>
    <message>
        <source>each file&apos;s default</source>
        <translation>each file&apos;s default</translation>
    </message>
</context>
<context>
    <name>SaveNotice</name>
    <message>
        <source>Files saved: %1</source>
        <translation>Files saved: %1</translation>
    </message>
    <message>
        <source>Files not saved (they could not be read or written): %1</source>
        <translation>Files not saved (they could not be read or written): %1</translation>
    </message>
    <message>
        <source>Files and folders kept as they were (not replaced): %1</source>
        <translation>Files and folders kept as they were (not replaced): %1</translation>
    </message>
    <message>
        <source>Sectors that could not be read, saved as zeros: %1</source>
        <translation>Sectors that could not be read, saved as zeros: %1</translation>
    </message>
    <message>
        <source>The target drive is full: the save stopped there.</source>
        <translation>The target drive is full: the save stopped there.</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>The save was cancelled.</translation>
    </message>
    <message>
        <source>Files saved short, their data ending before their size: %1 (%2 bytes missing)</source>
        <translation>Files saved short, their data ending before their size: %1 (%2 bytes missing)</translation>
    </message>
    <message>
        <source>The save stopped at a read error; the file being saved was removed.</source>
        <translation>The save stopped at a read error; the file being saved was removed.</translation>
    </message>
    <message>
        <source>Save finished</source>
        <translation>Save finished</translation>
    </message>
    <message>
        <source>Save incomplete</source>
        <translation>Save incomplete</translation>
    </message>
    <message>
        <source>Saved into %1</source>
        <translation>Saved into %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Deleted files left out, another file holding their first cluster: %1</source>
        <translation>Deleted files left out, another file holding their first cluster: %1</translation>
    </message>
</context>
<context>
    <name>SectorRangeDialog</name>
    <message>
        <source>Select sector range</source>
        <translation>Select sector range</translation>
    </message>
</context>
<context>
    <name>TDriveInfoDialog</name>
    <message>
        <source>Drive Info</source>
        <translation>Drive Info</translation>
    </message>
    <message>
        <source>Drive:</source>
        <translation>Drive:</translation>
    </message>
    <message>
        <source>Physical cylinders:</source>
        <translation>Physical cylinders:</translation>
    </message>
    <message>
        <source>Physical heads:</source>
        <translation>Physical heads:</translation>
    </message>
    <message>
        <source>Physical sectors per track:</source>
        <translation>Physical sectors per track:</translation>
    </message>
    <message>
        <source>Physical sectors:</source>
        <translation>Physical sectors:</translation>
    </message>
    <message>
        <source>Bytes in a sector:</source>
        <translation>Bytes in a sector:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TFindDialog</name>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Use file mask to search for all files that match the file mask (e.g. &apos;*NOTE*.TXT&apos; will search all .TXT-files including the word &apos;NOTE&apos; )</source>
        <translation>Use file mask to search for all files that match the file mask (e.g. &apos;*NOTE*.TXT&apos; will search all .TXT-files including the word &apos;NOTE&apos; )</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>Scanning:</source>
        <translation>Scanning:</translation>
    </message>
    <message>
        <source>Hits:</source>
        <translation>Hits:</translation>
    </message>
    <message>
        <source>Found:</source>
        <translation>Found:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TItemPropertiesDialog</name>
    <message>
        <source>Item properties</source>
        <translation>Item properties</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Cluster:</source>
        <translation>Cluster:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Condition:</source>
        <translation>Condition:</translation>
    </message>
    <message>
        <source>Content:</source>
        <translation>Content:</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Open image</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)</source>
        <translation>Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>ZEKELMAR</source>
        <translation>ZEKELMAR</translation>
    </message>
    <message>
        <source>&amp;Drive...</source>
        <translation>&amp;Drive...</translation>
    </message>
    <message>
        <source>Select a logical drive to access</source>
        <translation>Select a logical drive to access</translation>
    </message>
    <message>
        <source>Open &amp;image...</source>
        <translation>Open &amp;image...</translation>
    </message>
    <message>
        <source>Open disk image files as devices</source>
        <translation>Open disk image files as devices</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Rename...</translation>
    </message>
    <message>
        <source>Rename selected file or folder</source>
        <translation>Rename selected file or folder</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>&amp;Properties...</translation>
    </message>
    <message>
        <source>Set properties of selected file or folder</source>
        <translation>Set properties of selected file or folder</translation>
    </message>
    <message>
        <source>&amp;hex dump...</source>
        <translation>&amp;hex dump...</translation>
    </message>
    <message>
        <source>View file as hex dump</source>
        <translation>View file as hex dump</translation>
    </message>
    <message>
        <source>&amp;text...</source>
        <translation>&amp;text...</translation>
    </message>
    <message>
        <source>View file as text</source>
        <translation>View file as text</translation>
    </message>
    <message>
        <source>&amp;Save to...</source>
        <translation>&amp;Save to...</translation>
    </message>
    <message>
        <source>Save selected files and folders</source>
        <translation>Save selected files and folders</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Find...</translation>
    </message>
    <message>
        <source>Search for specific files and directories in the deleted, lost and root folders</source>
        <translation>Search for specific files and directories in the deleted, lost and root folders</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>Set program options</source>
        <translation>Set program options</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>Quit the application</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>Select all items</source>
        <translation>Select all items</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>&amp;Invert selection</translation>
    </message>
    <message>
        <source>Invert the selected items</source>
        <translation>Invert the selected items</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>Toggle the display of the toolbar</source>
        <translation>Toggle the display of the toolbar</translation>
    </message>
    <message>
        <source>Stat&amp;us bar</source>
        <translation>Stat&amp;us bar</translation>
    </message>
    <message>
        <source>Toggle the display of the status bar</source>
        <translation>Toggle the display of the status bar</translation>
    </message>
    <message>
        <source>&amp;Large Icons</source>
        <translation>&amp;Large Icons</translation>
    </message>
    <message>
        <source>Display items as large icons</source>
        <translation>Display items as large icons</translation>
    </message>
    <message>
        <source>&amp;Small Icons</source>
        <translation>&amp;Small Icons</translation>
    </message>
    <message>
        <source>Display items as small icons</source>
        <translation>Display items as small icons</translation>
    </message>
    <message>
        <source>L&amp;ist</source>
        <translation>L&amp;ist</translation>
    </message>
    <message>
        <source>Display items as list</source>
        <translation>Display items as list</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>Display items as detailed report</source>
        <translation>Display items as detailed report</translation>
    </message>
    <message>
        <source>by &amp;name</source>
        <translation>by &amp;name</translation>
    </message>
    <message>
        <source>by &amp;date</source>
        <translation>by &amp;date</translation>
    </message>
    <message>
        <source>by &amp;size</source>
        <translation>by &amp;size</translation>
    </message>
    <message>
        <source>by &amp;type</source>
        <translation>by &amp;type</translation>
    </message>
    <message>
        <source>&amp;descending order</source>
        <translation>&amp;descending order</translation>
    </message>
    <message>
        <source>&amp;ascending order</source>
        <translation>&amp;ascending order</translation>
    </message>
    <message>
        <source>&amp;Drive info...</source>
        <translation>&amp;Drive info...</translation>
    </message>
    <message>
        <source>Show physical drive information</source>
        <translation>Show physical drive information</translation>
    </message>
    <message>
        <source>&amp;System info...</source>
        <translation>&amp;System info...</translation>
    </message>
    <message>
        <source>Show system information</source>
        <translation>Show system information</translation>
    </message>
    <message>
        <source>&amp;Find lost data...</source>
        <translation>&amp;Find lost data...</translation>
    </message>
    <message>
        <source>Find lost data on selected drive</source>
        <translation>Find lost data on selected drive</translation>
    </message>
    <message>
        <source>&amp;Help topics</source>
        <translation>&amp;Help topics</translation>
    </message>
    <message>
        <source>List help topics</source>
        <translation>List help topics</translation>
    </message>
    <message>
        <source>&amp;Maroven home page</source>
        <translation>&amp;Maroven home page</translation>
    </message>
    <message>
        <source>Go to homepage</source>
        <translation>Go to homepage</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>&amp;Save  to...</source>
        <translation>&amp;Save  to...</translation>
    </message>
    <message>
        <source>View as &amp;hex dump...</source>
        <translation>View as &amp;hex dump...</translation>
    </message>
    <message>
        <source>View as &amp;text...</source>
        <translation>View as &amp;text...</translation>
    </message>
    <message>
        <source>Open drive</source>
        <translation>Open drive</translation>
    </message>
    <message>
        <source>Save file/directory</source>
        <translation>Save file/directory</translation>
    </message>
    <message>
        <source>Find files</source>
        <translation>Find files</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>Find lost data</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>Parent folder</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Large icons</source>
        <translation>Large icons</translation>
    </message>
    <message>
        <source>Small icons</source>
        <translation>Small icons</translation>
    </message>
    <message>
        <source>List</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>&amp;Object</source>
        <translation>&amp;Object</translation>
    </message>
    <message>
        <source>&amp;View as...</source>
        <translation>&amp;View as...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Arrange items...</source>
        <translation>&amp;Arrange items...</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>&amp;Info</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;picture...</source>
        <translation>&amp;picture...</translation>
    </message>
    <message>
        <source>View file as picture</source>
        <translation>View file as picture</translation>
    </message>
    <message>
        <source>View as p&amp;icture...</source>
        <translation>View as p&amp;icture...</translation>
    </message>
</context>
<context>
    <name>TOptionsDialog</name>
    <message>
        <source>United States</source>
        <translation>United States</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Greek</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>Baltic</translation>
    </message>
    <message>
        <source>Western European</source>
        <translation>Western European</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>Central European</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Cyrillic</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Western European with euro</source>
        <translation>Western European with euro</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Icelandic</source>
        <translation>Icelandic</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Hebrew</translation>
    </message>
    <message>
        <source>Canadian French</source>
        <translation>Canadian French</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Arabic</translation>
    </message>
    <message>
        <source>Nordic</source>
        <translation>Nordic</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russian</translation>
    </message>
    <message>
        <source>Modern Greek</source>
        <translation>Modern Greek</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Thai</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Japanese</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>Simplified Chinese</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>Traditional Chinese</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Drive access</source>
        <translation>Drive access</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>File list</translation>
    </message>
    <message>
        <source>S&amp;elect...</source>
        <translation>S&amp;elect...</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>Sample:</translation>
    </message>
    <message>
        <source>Deleted character</source>
        <translation>Deleted character</translation>
    </message>
    <message>
        <source>1 Byte (Ansi):</source>
        <translation>1 Byte (Ansi):</translation>
    </message>
    <message>
        <source>2 Byte (multi-byte):</source>
        <translation>2 Byte (multi-byte):</translation>
    </message>
    <message>
        <source>Lost files</source>
        <translation>Lost files</translation>
    </message>
    <message>
        <source>Find lost files</source>
        <translation>Find lost files</translation>
    </message>
    <message>
        <source>(files not referenced from a directory)</source>
        <translation>(files not referenced from a directory)</translation>
    </message>
    <message>
        <source>Default file size:</source>
        <translation>Default file size:</translation>
    </message>
    <message>
        <source>Names and times</source>
        <translation>Names and times</translation>
    </message>
    <message>
        <source>Keep the original modification time of saved files</source>
        <translation>Keep the original modification time of saved files</translation>
    </message>
    <message>
        <source>Code page of short names:</source>
        <translation>Code page of short names:</translation>
    </message>
    <message>
        <source>Physical drives (Win9x)</source>
        <translation>Physical drives (Win9x)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13)</source>
        <translation>Use BIOS services (INT13)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13 Extensions)</source>
        <translation>Use BIOS services (INT13 Extensions)</translation>
    </message>
    <message>
        <source>Logical drives (Win9x)</source>
        <translation>Logical drives (Win9x)</translation>
    </message>
    <message>
        <source>Use Windows &apos;absolute read&apos; services (INT25) </source>
        <translation>Use Windows &apos;absolute read&apos; services (INT25) </translation>
    </message>
    <message>
        <source>Enable read-ahead caching</source>
        <translation>Enable read-ahead caching</translation>
    </message>
    <message>
        <source>Enable Windows serious error messages</source>
        <translation>Enable Windows serious error messages</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>If you save the options any lost or deleted data<byte value="xd"/>on the system drive may be overwritten!<byte value="xd"/><byte value="xd"/>Are you sure to proceed?</source>
        <translation>If you save the options any lost or deleted data<byte value="xd"/>on the system drive may be overwritten!<byte value="xd"/><byte value="xd"/>Are you sure to proceed?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>TViewerDialog</name>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>View as text: </source>
        <translation>View as text: </translation>
    </message>
    <message>
        <source>[The first %1 of %2 bytes are shown.]</source>
        <translation>[The first %1 of %2 bytes are shown.]</translation>
    </message>
    <message>
        <source>View as hex: </source>
        <translation>View as hex: </translation>
    </message>
    <message>
        <source>View as picture: </source>
        <translation>View as picture: </translation>
    </message>
</context>
<context>
    <name>TargetFolderDialog</name>
    <message>
        <source>Select Directory...</source>
        <translation>Select Directory...</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Directory:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The data to be written are determined via corresponding clusters from:</source>
        <translation>The data to be written are determined via corresponding clusters from:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</translation>
    </message>
    <message>
        <source>Notice: It is recommended to save the lost/deleted data on another drive! Otherwise other lost/deleted data could be overwritten.</source>
        <translation>Notice: It is recommended to save the lost/deleted data on another drive! Otherwise other lost/deleted data could be overwritten.</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Welcome to Vestrand</source>
        <translation>Welcome to Vestrand</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Recover deleted files</source>
        <translation>Recover deleted files</translation>
    </message>
    <message>
        <source>Select logical drive</source>
        <translation>Select logical drive</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Deleted&apos;</source>
        <translation>Select your files in folder &apos;Deleted&apos;</translation>
    </message>
    <message>
        <source>Save your files</source>
        <translation>Save your files</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>Find lost data</translation>
    </message>
    <message>
        <source>(if data is lost due to quick-formatting, system crash, etc.)</source>
        <translation>(if data is lost due to quick-formatting, system crash, etc.)</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Lost&apos;</source>
        <translation>Select your files in folder &apos;Lost&apos;</translation>
    </message>
    <message>
        <source>Find lost drive</source>
        <translation>Find lost drive</translation>
    </message>
    <message>
        <source>(e.g. if the partition table is lost)</source>
        <translation>(e.g. if the partition table is lost)</translation>
    </message>
    <message>
        <source>Select physical drive</source>
        <translation>Select physical drive</translation>
    </message>
    <message>
        <source>Find logical drive</source>
        <translation>Find logical drive</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Root&apos;</source>
        <translation>Select your files in folder &apos;Root&apos;</translation>
    </message>
</context>
</TS>
