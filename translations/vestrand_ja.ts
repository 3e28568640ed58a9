<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>ClusterRangeDialog</name>
    <message>
        <source>Select cluster range</source>
        <translation>クラスタ範囲の選択</translation>
    </message>
</context>
<context>
    <name>DriveDialog</name>
    <message>
        <source>Select drive</source>
        <translation>ドライブの選択</translation>
    </message>
    <message>
        <source>Logical drive</source>
        <translation>論理ドライブ</translation>
    </message>
    <message>
        <source>Physical drive</source>
        <translation>物理ドライブ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Preview...</source>
        <translation>プレビュー(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Find logical drives...</source>
        <translation>論理ドライブの検索(&amp;F)...</translation>
    </message>
    <message>
        <source>&amp;Rescan drives</source>
        <translation>ドライブの再スキャン(&amp;R)</translation>
    </message>
    <message>
        <source>Save disk &amp;image...</source>
        <translation>ディスクイメージの保存(&amp;I)...</translation>
    </message>
    <message>
        <source>Save disk image</source>
        <translation>ディスクイメージの保存</translation>
    </message>
    <message>
        <source>Disk images (*.img);;All files (*)</source>
        <translation>ディスクイメージ (*.img);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>Save partition table script...</source>
        <translation>パーティションテーブルスクリプトの保存...</translation>
    </message>
    <message>
        <source>Save partition table script</source>
        <translation>パーティションテーブルスクリプトの保存</translation>
    </message>
    <message>
        <source>sfdisk scripts (*.sfdisk)</source>
        <translation>sfdisk スクリプト (*.sfdisk)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a disk or image, not a file for the script: nothing was written. Choose another file.</source>
        <translation>&apos;%1&apos; はディスクまたはイメージで、スクリプト用のファイルではありません。何も書き込まれていません。別のファイルを選んでください。</translation>
    </message>
    <message>
        <source>Cannot write &apos;%1&apos;.</source>
        <translation>&apos;%1&apos; に書き込めません。</translation>
    </message>
    <message>
        <source>There is no FAT drive on %1 to put in a partition table.</source>
        <translation>%1 にはパーティションテーブルに入れる FAT ドライブがありません。</translation>
    </message>
    <message>
        <source>The partition table script is in &apos;%1&apos;. Nothing has been written to the disk: review the script, then apply it with sfdisk yourself.</source>
        <translation>パーティションテーブルスクリプトは &apos;%1&apos; にあります。ディスクには何も書き込まれていません。スクリプトを確認してから、ご自身で sfdisk で適用してください。</translation>
    </message>
    <message>
        <source>%1 exists already and has no map to go on from. Replace it?</source>
        <translation>%1 は既に存在し、続きを行うためのマップがありません。置き換えますか?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Use FAT:</source>
        <translation>使用する FAT:</translation>
    </message>
    <message>
        <source>Skip bad clusters</source>
        <translation>不良クラスタをスキップ</translation>
    </message>
    <message>
        <source>Notice: Select a logical  drive to recover data. Optionally find logical drives on an existing physical/logical one.</source>
        <translation>注意: データを復旧する論理ドライブを選択してください。既存の物理/論理ドライブ上で論理ドライブを検索することもできます。</translation>
    </message>
</context>
<context>
    <name>DrivePreviewDialog</name>
    <message>
        <source>Preview logical drive</source>
        <translation>論理ドライブのプレビュー</translation>
    </message>
    <message>
        <source>Physical sector:</source>
        <translation>物理セクタ:</translation>
    </message>
    <message>
        <source>Total sectors:</source>
        <translation>総セクタ数:</translation>
    </message>
    <message>
        <source>Sectors per cluster:</source>
        <translation>クラスタあたりのセクタ数:</translation>
    </message>
    <message>
        <source>FAT type detected:</source>
        <translation>検出された FAT の種類:</translation>
    </message>
    <message>
        <source>OEM name:</source>
        <translation>OEM 名:</translation>
    </message>
    <message>
        <source>Volume label:</source>
        <translation>ボリュームラベル:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Date modified</source>
        <translation>更新日時</translation>
    </message>
    <message>
        <source>Root directory (unsorted):</source>
        <translation>ルートディレクトリ (未整列):</translation>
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
        <translation>FAT の選択</translation>
    </message>
    <message>
        <source>The data to be read is determined via corresponding clusters from:</source>
        <translation>読み取るデータは次の対応するクラスタから決定されます:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: データが削除された場合やドライブがクイックフォーマットされた場合は &apos;no FAT&apos; を選択してください!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>LimitedFontDialog</name>
    <message>
        <source>Font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>フォント:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>サイズ:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>サンプル:</translation>
    </message>
</context>
<context>
    <name>PermissionNotice</name>
    <message>
        <source>Could not read %1: %2.</source>
        <translation>%1 を読み取れませんでした: %2。</translation>
    </message>
    <message>
        <source>The system&apos;s disk service (UDisks2) did not grant read access: %1.</source>
        <translation>システムのディスクサービス (UDisks2) は読み取りを許可しませんでした: %1。</translation>
    </message>
    <message>
        <source>Open an image of the disk instead.</source>
        <translation>代わりにディスクのイメージを開いてください。</translation>
    </message>
    <message>
        <source>Choose &quot;Rescan drives&quot; and allow access when the system asks for your password, or open an image of the disk.</source>
        <translation>「ドライブを再スキャン」を選び、システムがパスワードを求めたらアクセスを許可してください。またはディスクのイメージを開いてください。</translation>
    </message>
    <message>
        <source>Run the program with the rights to read disks (for example as a member of the group &quot;disk&quot;), or open an image of the disk.</source>
        <translation>ディスクを読み取る権限 (例えば &quot;disk&quot; グループのメンバー) でプログラムを実行するか、ディスクのイメージを開いてください。</translation>
    </message>
</context>
<context>
    <name>PictureView</name>
    <message>
        <source>This file is no picture that can be shown.</source>
        <translation>このファイルは表示できる画像ではありません。</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;All</source>
        <translation>すべて(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>名前を変更(&amp;R)</translation>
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
        <translation>適用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Size to scan:</source>
        <translation>スキャンするサイズ:</translation>
    </message>
</context>
<context>
    <name>ReadingModeDialog</name>
    <message>
        <source>Select reading mode</source>
        <translation>読み取り方法の選択</translation>
    </message>
    <message>
        <source>The data to be read is found in the clusters:</source>
        <translation>読み取るデータをクラスタから次の方法で探します:</translation>
    </message>
    <message>
        <source>Note: select &apos;around clusters in use&apos; for a deleted file, whose entry no longer says where all of its clusters lie!</source>
        <translation>注意: 削除されたファイルには &apos;使用中のクラスタを避ける&apos; を選んでください。そのエントリはもうすべてのクラスタの位置を示しません!</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>ReadingModes</name>
    <message>
        <source>as recorded</source>
        <translation>記録どおり</translation>
    </message>
    <message>
        <source>around clusters in use</source>
        <translation>使用中のクラスタを避ける</translation>
    </message>
    <message>
        <source>consecutive clusters</source>
        <translation>連続したクラスタ</translation>
    </message>
    <message>
        <source>each file&apos;s default</source>
        <translation>各ファイルの既定の方法</translation>
    </message>
</context>
<context>
    <name>SaveNotice</name>
    <message>
        <source>Files saved: %1</source>
        <translation>保存したファイル: %1</translation>
    </message>
    <message>
        <source>Files not saved (they could not be read or written): %1</source>
        <translation>保存できなかったファイル (読み取りまたは書き込みができません): %1</translation>
    </message>
    <message>
        <source>Files and folders kept as they were (not replaced): %1</source>
        <translation>そのまま残したファイルとフォルダー (置き換えなし): %1</translation>
    </message>
    <message>
        <source>Sectors that could not be read, saved as zeros: %1</source>
        <translation>読み取れず 0 で保存したセクター: %1</translation>
    </message>
    <message>
        <source>The target drive is full: the save stopped there.</source>
        <translation>保存先のドライブがいっぱいです: 保存はそこで止まりました。</translation>
    </message>
    <message>
        <source>The save was cancelled.</source>
        <translation>保存は取り消されました。</translation>
    </message>
    <message>
        <source>Files saved short, their data ending before their size: %1 (%2 bytes missing)</source>
        <translation>サイズより前にデータが終わっている、短く保存されたファイル: %1 (%2 バイト不足)</translation>
    </message>
    <message>
        <source>The save stopped at a read error; the file being saved was removed.</source>
        <translation>読み取りエラーで保存を中止しました。保存中のファイルは削除されました。</translation>
    </message>
    <message>
        <source>Save finished</source>
        <translation>保存完了</translation>
    </message>
    <message>
        <source>Save incomplete</source>
        <translation>保存は不完全です</translation>
    </message>
    <message>
        <source>Saved into %1</source>
        <translation>保存先: %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message>
        <source>Deleted files left out, another file holding their first cluster: %1</source>
        <translation>除外された削除済みファイル (先頭クラスタが別のファイルに使われています): %1</translation>
    </message>
</context>
<context>
    <name>SectorRangeDialog</name>
    <message>
        <source>Select sector range</source>
        <translation>セクタ範囲の選択</translation>
    </message>
</context>
<context>
    <name>TDriveInfoDialog</name>
    <message>
        <source>Drive Info</source>
        <translation>ドライブ情報</translation>
    </message>
    <message>
        <source>Drive:</source>
        <translation>ドライブ:</translation>
    </message>
    <message>
        <source>Physical cylinders:</source>
        <translation>物理シリンダ数:</translation>
    </message>
    <message>
        <source>Physical heads:</source>
        <translation>物理ヘッド数:</translation>
    </message>
    <message>
        <source>Physical sectors per track:</source>
        <translation>トラックあたりの物理セクタ数:</translation>
    </message>
    <message>
        <source>Physical sectors:</source>
        <translation>物理セクタ数:</translation>
    </message>
    <message>
        <source>Bytes in a sector:</source>
        <translation>セクタあたりのバイト数:</translation>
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
        <translation>検索</translation>
    </message>
    <message>
        <source>Use file mask to search for all files that match the file mask (e.g. &apos;*NOTE*.TXT&apos; will search all .TXT-files including the word &apos;NOTE&apos; )</source>
        <translation>ファイル マスクに一致するすべてのファイルを検索します (例: &apos;*NOTE*.TXT&apos; は &apos;NOTE&apos; を含むすべての .TXT ファイルを検索します)</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名前:</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>ヒント:</translation>
    </message>
    <message>
        <source>Scanning:</source>
        <translation>スキャン中:</translation>
    </message>
    <message>
        <source>Hits:</source>
        <translation>ヒット数:</translation>
    </message>
    <message>
        <source>Found:</source>
        <translation>見つかった項目:</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>開始(&amp;S)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>TItemPropertiesDialog</name>
    <message>
        <source>Item properties</source>
        <translation>項目のプロパティ</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>名前:</translation>
    </message>
    <message>
        <source>Cluster:</source>
        <translation>クラスタ:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>サイズ:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Condition:</source>
        <translation>状態:</translation>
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
        <translation>イメージを開く</translation>
    </message>
    <message>
        <source>Disk images (*.img *.ima *.dd *.raw *.bin *.vfd)</source>
        <translation>ディスクイメージ (*.img *.ima *.dd *.raw *.bin *.vfd)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>すべてのファイル (*)</translation>
    </message>
    <message>
        <source>ZEKELMAR</source>
        <translation>Vestrand データ復旧</translation>
    </message>
    <message>
        <source>&amp;Drive...</source>
        <translation>ドライブ(&amp;D)...</translation>
    </message>
    <message>
        <source>Select a logical drive to access</source>
        <translation>アクセスする論理ドライブを選択します</translation>
    </message>
    <message>
        <source>Open &amp;image...</source>
        <translation>イメージを開く(&amp;I)...</translation>
    </message>
    <message>
        <source>Open disk image files as devices</source>
        <translation>ディスクイメージファイルをデバイスとして開きます</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>名前の変更(&amp;R)...</translation>
    </message>
    <message>
        <source>Rename selected file or folder</source>
        <translation>選択したファイルまたはフォルダの名前を変更します</translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation>プロパティ(&amp;P)...</translation>
    </message>
    <message>
        <source>Set properties of selected file or folder</source>
        <translation>選択したファイルまたはフォルダのプロパティを設定します</translation>
    </message>
    <message>
        <source>&amp;hex dump...</source>
        <translation>16 進ダンプ(&amp;H)...</translation>
    </message>
    <message>
        <source>View file as hex dump</source>
        <translation>ファイルを 16 進ダンプで表示します</translation>
    </message>
    <message>
        <source>&amp;text...</source>
        <translation>テキスト(&amp;T)...</translation>
    </message>
    <message>
        <source>View file as text</source>
        <translation>ファイルをテキストで表示します</translation>
    </message>
    <message>
        <source>&amp;Save to...</source>
        <translation>保存先(&amp;S)...</translation>
    </message>
    <message>
        <source>Save selected files and folders</source>
        <translation>選択したファイルとフォルダを保存します</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>検索(&amp;F)...</translation>
    </message>
    <message>
        <source>Search for specific files and directories in the deleted, lost and root folders</source>
        <translation>削除済み、消失、ルートの各フォルダで特定のファイルとディレクトリを検索します</translation>
    </message>
    <message>
        <source>&amp;Options...</source>
        <translation>オプション(&amp;O)...</translation>
    </message>
    <message>
        <source>Set program options</source>
        <translation>プログラムのオプションを設定します</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>Quit the application</source>
        <translation>アプリケーションを終了します</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>すべて選択(&amp;A)</translation>
    </message>
    <message>
        <source>Select all items</source>
        <translation>すべての項目を選択します</translation>
    </message>
    <message>
        <source>&amp;Invert selection</source>
        <translation>選択の切り替え(&amp;I)</translation>
    </message>
    <message>
        <source>Invert the selected items</source>
        <translation>選択した項目を反転します</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>ツールバー(&amp;T)</translation>
    </message>
    <message>
        <source>Toggle the display of the toolbar</source>
        <translation>ツールバーの表示を切り替えます</translation>
    </message>
    <message>
        <source>Stat&amp;us bar</source>
        <translation>ステータスバー(&amp;U)</translation>
    </message>
    <message>
        <source>Toggle the display of the status bar</source>
        <translation>ステータスバーの表示を切り替えます</translation>
    </message>
    <message>
        <source>&amp;Large Icons</source>
        <translation>大きいアイコン(&amp;L)</translation>
    </message>
    <message>
        <source>Display items as large icons</source>
        <translation>項目を大きいアイコンで表示します</translation>
    </message>
    <message>
        <source>&amp;Small Icons</source>
        <translation>小さいアイコン(&amp;S)</translation>
    </message>
    <message>
        <source>Display items as small icons</source>
        <translation>項目を小さいアイコンで表示します</translation>
    </message>
    <message>
        <source>L&amp;ist</source>
        <translation>一覧(&amp;I)</translation>
    </message>
    <message>
        <source>Display items as list</source>
        <translation>項目を一覧で表示します</translation>
    </message>
    <message>
        <source>&amp;Details</source>
        <translation>詳細(&amp;D)</translation>
    </message>
    <message>
        <source>Display items as detailed report</source>
        <translation>項目を詳細な一覧で表示します</translation>
    </message>
    <message>
        <source>by &amp;name</source>
        <translation>名前順(&amp;N)</translation>
    </message>
    <message>
        <source>by &amp;date</source>
        <translation>日付順(&amp;D)</translation>
    </message>
    <message>
        <source>by &amp;size</source>
        <translation>サイズ順(&amp;S)</translation>
    </message>
    <message>
        <source>by &amp;type</source>
        <translation>種類順(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;descending order</source>
        <translation>降順(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;ascending order</source>
        <translation>昇順(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Drive info...</source>
        <translation>ドライブ情報(&amp;D)...</translation>
    </message>
    <message>
        <source>Show physical drive information</source>
        <translation>物理ドライブの情報を表示します</translation>
    </message>
    <message>
        <source>&amp;System info...</source>
        <translation>システム情報(&amp;S)...</translation>
    </message>
    <message>
        <source>Show system information</source>
        <translation>システムの情報を表示します</translation>
    </message>
    <message>
        <source>&amp;Find lost data...</source>
        <translation>消失したデータの検索(&amp;F)...</translation>
    </message>
    <message>
        <source>Find lost data on selected drive</source>
        <translation>選択したドライブで消失したデータを検索します</translation>
    </message>
    <message>
        <source>&amp;Help topics</source>
        <translation>ヘルプ トピック(&amp;H)</translation>
    </message>
    <message>
        <source>List help topics</source>
        <translation>ヘルプ トピックを一覧表示します</translation>
    </message>
    <message>
        <source>&amp;Maroven home page</source>
        <translation>Maroven ホームページ(&amp;M)</translation>
    </message>
    <message>
        <source>Go to homepage</source>
        <translation>ホームページへ移動します</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>バージョン情報(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Save  to...</source>
        <translation>保存先(&amp;S)...</translation>
    </message>
    <message>
        <source>View as &amp;hex dump...</source>
        <translation>16 進ダンプで表示(&amp;H)...</translation>
    </message>
    <message>
        <source>View as &amp;text...</source>
        <translation>テキストで表示(&amp;T)...</translation>
    </message>
    <message>
        <source>Open drive</source>
        <translation>ドライブを開く</translation>
    </message>
    <message>
        <source>Save file/directory</source>
        <translation>ファイル/ディレクトリを保存</translation>
    </message>
    <message>
        <source>Find files</source>
        <translation>ファイルの検索</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>消失したデータの検索</translation>
    </message>
    <message>
        <source>Parent folder</source>
        <translation>親フォルダ</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Large icons</source>
        <translation>大きいアイコン</translation>
    </message>
    <message>
        <source>Small icons</source>
        <translation>小さいアイコン</translation>
    </message>
    <message>
        <source>List</source>
        <translation>一覧</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>&amp;Object</source>
        <translation>オブジェクト(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;View as...</source>
        <translation>表示形式(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Arrange items...</source>
        <translation>項目の整列(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Info</source>
        <translation>情報(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>ツール(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;picture...</source>
        <translation>画像(&amp;P)...</translation>
    </message>
    <message>
        <source>View file as picture</source>
        <translation>ファイルを画像で表示</translation>
    </message>
    <message>
        <source>View as p&amp;icture...</source>
        <translation>画像で表示(&amp;I)...</translation>
    </message>
</context>
<context>
    <name>TOptionsDialog</name>
    <message>
        <source>United States</source>
        <translation>米国</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>ギリシャ語</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>バルト語</translation>
    </message>
    <message>
        <source>Western European</source>
        <translation>西ヨーロッパ</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>中央ヨーロッパ</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>キリル文字</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>トルコ語</translation>
    </message>
    <message>
        <source>Western European with euro</source>
        <translation>西ヨーロッパ (ユーロ記号付き)</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>ポルトガル語</translation>
    </message>
    <message>
        <source>Icelandic</source>
        <translation>アイスランド語</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>ヘブライ語</translation>
    </message>
    <message>
        <source>Canadian French</source>
        <translation>カナダ フランス語</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>アラビア語</translation>
    </message>
    <message>
        <source>Nordic</source>
        <translation>北欧</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>ロシア語</translation>
    </message>
    <message>
        <source>Modern Greek</source>
        <translation>現代ギリシャ語</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>タイ語</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>Simplified Chinese</source>
        <translation>簡体字中国語</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>韓国語</translation>
    </message>
    <message>
        <source>Traditional Chinese</source>
        <translation>繁体字中国語</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>表示</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Drive access</source>
        <translation>ドライブ アクセス</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>File list</source>
        <translation>ファイル一覧</translation>
    </message>
    <message>
        <source>S&amp;elect...</source>
        <translation>選択(&amp;E)...</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>フォント:</translation>
    </message>
    <message>
        <source>Sample:</source>
        <translation>サンプル:</translation>
    </message>
    <message>
        <source>Deleted character</source>
        <translation>削除文字</translation>
    </message>
    <message>
        <source>1 Byte (Ansi):</source>
        <translation>1 バイト (Ansi):</translation>
    </message>
    <message>
        <source>2 Byte (multi-byte):</source>
        <translation>2 バイト (マルチバイト):</translation>
    </message>
    <message>
        <source>Lost files</source>
        <translation>消失したファイル</translation>
    </message>
    <message>
        <source>Find lost files</source>
        <translation>消失したファイルを検索</translation>
    </message>
    <message>
        <source>(files not referenced from a directory)</source>
        <translation>(ディレクトリから参照されていないファイル)</translation>
    </message>
    <message>
        <source>Default file size:</source>
        <translation>既定のファイル サイズ:</translation>
    </message>
    <message>
        <source>Names and times</source>
        <translation>名前と日時</translation>
    </message>
    <message>
        <source>Keep the original modification time of saved files</source>
        <translation>保存したファイルの元の更新日時を保持する</translation>
    </message>
    <message>
        <source>Code page of short names:</source>
        <translation>短いファイル名のコード ページ:</translation>
    </message>
    <message>
        <source>Physical drives (Win9x)</source>
        <translation>物理ドライブ (Win9x)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13)</source>
        <translation>BIOS サービスを使用 (INT13)</translation>
    </message>
    <message>
        <source>Use BIOS services (INT13 Extensions)</source>
        <translation>BIOS サービスを使用 (INT13 拡張)</translation>
    </message>
    <message>
        <source>Logical drives (Win9x)</source>
        <translation>論理ドライブ (Win9x)</translation>
    </message>
    <message>
        <source>Use Windows &apos;absolute read&apos; services (INT25) </source>
        <translation>Windows の &apos;絶対読み取り&apos; サービスを使用 (INT25) </translation>
    </message>
    <message>
        <source>Enable read-ahead caching</source>
        <translation>先読みキャッシュを有効にする</translation>
    </message>
    <message>
        <source>Enable Windows serious error messages</source>
        <translation>Windows の重大エラー メッセージを有効にする</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>If you save the options any lost or deleted data<byte value="xd"/>on the system drive may be overwritten!<byte value="xd"/><byte value="xd"/>Are you sure to proceed?</source>
        <translation>オプションを保存すると、システム ドライブ上の消失または削除されたデータが<byte value="xd"/>上書きされるおそれがあります!<byte value="xd"/><byte value="xd"/>続行してもよろしいですか?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
</context>
<context>
    <name>TViewerDialog</name>
    <message>
        <source>View</source>
        <translation>ビュー</translation>
    </message>
    <message>
        <source>View as text: </source>
        <translation>テキストで表示: </translation>
    </message>
    <message>
        <source>[The first %1 of %2 bytes are shown.]</source>
        <translation>[%2 バイトのうち先頭の %1 バイトを表示しています。]</translation>
    </message>
    <message>
        <source>View as hex: </source>
        <translation>16 進で表示: </translation>
    </message>
    <message>
        <source>View as picture: </source>
        <translation>画像で表示: </translation>
    </message>
</context>
<context>
    <name>TargetFolderDialog</name>
    <message>
        <source>Select Directory...</source>
        <translation>ディレクトリの選択...</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>ディレクトリ:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>The data to be written are determined via corresponding clusters from:</source>
        <translation>書き込むデータは次の対応するクラスタから決定されます:</translation>
    </message>
    <message>
        <source>Note: Select &apos;no FAT&apos; if data has been deleted or drive has been quick-formatted!</source>
        <translation>注意: データが削除された場合やドライブがクイックフォーマットされた場合は &apos;no FAT&apos; を選択してください!</translation>
    </message>
    <message>
        <source>Notice: It is recommended to save the lost/deleted data on another drive! Otherwise other lost/deleted data could be overwritten.</source>
        <translation>注意: 消失/削除されたデータは別のドライブに保存することをお勧めします! そうしないと、他の消失/削除されたデータが上書きされるおそれがあります。</translation>
    </message>
</context>
<context>
    <name>WelcomeDialog</name>
    <message>
        <source>Welcome to Vestrand</source>
        <translation>Vestrand へようこそ</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Recover deleted files</source>
        <translation>削除されたファイルの復旧</translation>
    </message>
    <message>
        <source>Select logical drive</source>
        <translation>論理ドライブを選択</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Deleted&apos;</source>
        <translation>フォルダ &apos;Deleted&apos; でファイルを選択</translation>
    </message>
    <message>
        <source>Save your files</source>
        <translation>ファイルを保存</translation>
    </message>
    <message>
        <source>Find lost data</source>
        <translation>消失したデータの検索</translation>
    </message>
    <message>
        <source>(if data is lost due to quick-formatting, system crash, etc.)</source>
        <translation>(クイックフォーマットやシステムクラッシュなどでデータが失われた場合)</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Lost&apos;</source>
        <translation>フォルダ &apos;Lost&apos; でファイルを選択</translation>
    </message>
    <message>
        <source>Find lost drive</source>
        <translation>消失したドライブの検索</translation>
    </message>
    <message>
        <source>(e.g. if the partition table is lost)</source>
        <translation>(パーティション テーブルが失われた場合など)</translation>
    </message>
    <message>
        <source>Select physical drive</source>
        <translation>物理ドライブを選択</translation>
    </message>
    <message>
        <source>Find logical drive</source>
        <translation>論理ドライブを検索</translation>
    </message>
    <message>
        <source>Select your files in folder &apos;Root&apos;</source>
        <translation>フォルダ &apos;Root&apos; でファイルを選択</translation>
    </message>
</context>
</TS>
