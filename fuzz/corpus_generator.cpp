// Writes the fuzz inputs that real FAT tools cannot make, byte by byte with the tests' image
// builder: volumes cut short after their first clusters (a FAT32 volume needs 65,525 clusters, so
// the input keeps a small table and says the volume goes on), FAT12 entries across a sector
// boundary, looping chains and folders, 4096-byte sectors, 64 KiB clusters, long-name sequences
// that do not hold together, a quick-formatted volume, disks with looping extended partitions and
// lost boot sectors, and a cluster of each file type that detection knows.
//
// exFAT volumes come from the tests' exFAT image builder: a small tree with deleted files and
// folders, a fragmented file, a valid data length short of the size, a looping root chain, a
// damaged main boot region (4096-byte sectors would pass 64 KiB: the unit tests and the fixture
// images cover them).
//
// Usage: fuzz_corpus_generator OUTDIR. Each input goes into OUTDIR/<target>/ for every target that
// takes its kind of input; every input stays well under 64 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/exfat_image_builder.h"
#include "support/image_builder.h"

namespace {

namespace fs = std::filesystem;
using vestrand::test::DotRecords;
using vestrand::test::FatImage;
using vestrand::test::FatLayout;
using vestrand::test::NamedRecords;
using vestrand::test::Record;
using vestrand::test::ShortEntry;
using vestrand::test::ShortName;
using vestrand::test::ShortRecord;
using vestrand::test::StoreLittleEndian;
using Bytes = std::vector<std::byte>;
using namespace std::string_view_literals;

constexpr std::size_t kSector = 512;
constexpr std::size_t kTotalSectors32 = 32;  // boot sector field

// Which targets take an input.
enum class Kind { Volume, Disk, Cluster, ExFat };

class CorpusWriter {
 public:
  explicit CorpusWriter(fs::path root) : root_(std::move(root)) {}

  void Write(Kind kind, const std::string& name, std::span<const std::byte> bytes) const {
    for (const char* target : TargetsOf(kind)) {
      const fs::path folder = root_ / target;
      fs::create_directories(folder);
      std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + (folder / name).string());
    }
  }

 private:
  static std::vector<const char*> TargetsOf(Kind kind) {
    switch (kind) {
      case Kind::Volume:
        return {"fuzz_volume", "fuzz_lost_data", "fuzz_lost_drives"};
      case Kind::Disk:
        return {"fuzz_partitions", "fuzz_lost_drives"};
      case Kind::ExFat:
        return {"fuzz_exfat"};
      case Kind::Cluster:
        break;
    }
    return {"fuzz_file_type"};
  }

  fs::path root_;
};

Bytes Text(std::string_view text) {
  Bytes bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

// size bytes: a signature followed by a repeating pattern.
Bytes FileData(std::size_t size, std::string_view signature = {}) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::byte>((i * 7 + 3) & 0xFF);
  for (std::size_t i = 0; i < signature.size() && i < size; ++i) {
    bytes[i] = static_cast<std::byte>(signature[i]);
  }
  return bytes;
}

// The first sectors of an image: the volume says it is larger than what the input keeps.
Bytes FirstSectors(const FatImage& image, std::size_t sectors) {
  const std::size_t bytes = std::min(image.Image().size(), sectors * image.Layout().BytesPerSector);
  return {image.Image().begin(), image.Image().begin() + static_cast<std::ptrdiff_t>(bytes)};
}

// Says the volume holds clusters clusters in all, without growing the image or its tables.
void ClaimClusters(FatImage& image, std::uint32_t clusters) {
  StoreLittleEndian<std::uint16_t>(image.Bytes(), 19, 0);
  StoreLittleEndian<std::uint32_t>(
      image.Bytes(), kTotalSectors32,
      image.FirstDataSector() + clusters * std::uint32_t{image.Layout().SectorsPerCluster});
}

ShortEntry File(std::string name, std::uint32_t cluster, std::uint32_t size) {
  ShortEntry entry;
  entry.Name = std::move(name);
  entry.FirstCluster = cluster;
  entry.Size = size;
  return entry;
}

ShortEntry Folder(std::string name, std::uint32_t cluster) {
  ShortEntry entry;
  entry.Name = std::move(name);
  entry.Attributes = vestrand::test::kAttrDirectory;
  entry.FirstCluster = cluster;
  return entry;
}

// A file put on the volume along the given clusters, its records appended to folder.
void PutFile(FatImage& image, std::uint32_t folder, std::u16string_view longName,
             const std::string& shortName, const std::vector<std::uint32_t>& clusters,
             const Bytes& data, bool deleted = false) {
  image.WriteAcross(clusters, data);
  auto records = NamedRecords(
      longName, File(shortName, clusters.front(), static_cast<std::uint32_t>(data.size())));
  if (deleted) {
    records = vestrand::test::Deleted(std::move(records));
  } else {
    image.Chain(clusters);
  }
  image.AppendRecords(folder, records);
}

// A sub-folder at cluster, with its "." and ".." records.
void PutFolder(FatImage& image, std::uint32_t parent, std::u16string_view longName,
               const std::string& shortName, std::uint32_t cluster, bool deleted = false) {
  auto records = NamedRecords(longName, Folder(shortName, cluster));
  if (deleted) {
    records = vestrand::test::Deleted(std::move(records));
  } else {
    image.Chain({cluster});
  }
  image.AppendRecords(parent, records);
  image.AppendRecords(cluster, DotRecords(cluster, parent == image.RootFolder() ? 0 : parent));
}

// A FAT32 volume of 65,600 clusters of which the input keeps the first 48: a table of one sector
// (the chains all lie in its first entries), folders, long names, a fragmented and a deleted file.
FatImage Fat32ShortTable() {
  FatLayout layout;
  layout.Bits = 32;
  layout.SectorsPerCluster = 1;
  layout.ReservedSectors = 8;
  layout.ClusterCount = 48;
  layout.VolumeLabel = "SHORT32";
  FatImage image(layout);
  const std::uint32_t root = image.RootFolder();
  PutFolder(image, root, u"Documents", ShortName("DOCUME~1"), 3);
  PutFile(image, 3, u"Bericht über 2003.txt", ShortName("BERICH~1", "TXT"), {4, 5},
          FileData(700, "Ein Bericht"));
  PutFile(image, 3, u"fragmented.bin", ShortName("FRAGME~1", "BIN"), {6, 9, 7}, FileData(1400));
  PutFile(image, root, u"holiday photo.jpg", ShortName("HOLIDA~1", "JPG"), {10, 11},
          FileData(900, "\xFF\xD8\xFF\xE0"), true);
  PutFolder(image, root, u"Old folder", ShortName("OLDFOL~1"), 12, true);
  PutFile(image, 12, u"kept.txt", ShortName("KEPT", "TXT"), {13}, FileData(100, "kept"), true);
  ClaimClusters(image, 65600);
  return image;
}

// The same volume after a quick format: an empty table and root folder, its folders and files
// still in their clusters, and a later root cluster that now belongs to no chain.
FatImage Fat32QuickFormatted() {
  FatImage image = Fat32ShortTable();
  const std::uint32_t root = image.RootFolder();
  image.Chain({root, 20});
  for (int i = 0; i < 18; ++i) {
    const std::string name = "FILE" + std::to_string(i);
    image.AppendRecords(root, {ShortRecord(File(ShortName(name, "TXT"), 30, 10))});
  }
  image.WriteClusters(30, FileData(512, "\x89PNG\r\n\x1A\n"));
  for (std::uint32_t cluster = 3; cluster <= 49; ++cluster)
    image.MarkFree(cluster);
  image.Chain({root});
  for (std::size_t slot = 1; slot < 16; ++slot)
    image.WriteRecord(root, slot, Record{});
  return image;
}

// FAT12 with a chain through cluster 341, whose 12-bit entry starts at the last byte of the
// table's first sector; a deleted folder with its file; only the first clusters are kept.
FatImage Fat12EntryAcrossSectors() {
  FatLayout layout;
  layout.Bits = 12;
  layout.SectorsPerCluster = 1;
  layout.RootEntries = 16;
  layout.ClusterCount = 400;
  layout.VolumeLabel = "ACROSS12";
  FatImage image(layout);
  PutFile(image, 0, u"across the boundary.bin", ShortName("ACROSS~1", "BIN"), {2, 341, 342, 3},
          FileData(2000));
  PutFolder(image, 0, u"Deleted folder", ShortName("DELETE~1"), 5, true);
  PutFile(image, 5, u"inside.txt", ShortName("INSIDE", "TXT"), {6}, FileData(300), true);
  return image;
}

// FAT16 with a file chain that loops, a folder chain that loops, a folder that lists its parent
// and itself, and table copies that disagree.
FatImage Fat16Loops() {
  FatLayout layout;
  layout.Bits = 16;
  layout.SectorsPerCluster = 1;
  layout.RootEntries = 32;
  layout.ClusterCount = 4100;
  layout.VolumeLabel = "LOOPS16";
  FatImage image(layout);
  PutFile(image, 0, u"looping file.bin", ShortName("LOOPIN~1", "BIN"), {3, 4}, FileData(1000));
  image.SetEntry(4, 3);
  PutFolder(image, 0, u"Looping folder", ShortName("LOOPIN~2"), 5);
  image.Chain({5, 6});
  for (int i = 0; i < 20; ++i) {
    image.AppendRecords(5, {ShortRecord(File(ShortName("F" + std::to_string(i), "TXT"), 9, 40))});
  }
  image.SetEntry(6, 5);
  PutFolder(image, 0, u"Cycle", ShortName("CYCLE"), 7);
  image.AppendRecords(
      7, {ShortRecord(Folder(ShortName("PARENT"), 5)), ShortRecord(Folder(ShortName("SELF"), 7))});
  image.WriteClusters(9, FileData(40, "data"));
  image.Chain({9});
  image.SetEntry(9, 11, 2);
  image.SetEntry(11, 9, 2);
  return image;
}

// FAT16 in 4096-byte sectors.
FatImage Fat16LargeSectors() {
  FatLayout layout;
  layout.Bits = 16;
  layout.BytesPerSector = 4096;
  layout.SectorsPerCluster = 1;
  layout.RootEntries = 128;
  layout.ClusterCount = 4100;
  layout.VolumeLabel = "SECTOR4K";
  FatImage image(layout);
  PutFolder(image, 0, u"Data", ShortName("DATA"), 2);
  PutFile(image, 2, u"two clusters.bin", ShortName("TWOCLU~1", "BIN"), {3, 4}, FileData(5000));
  PutFile(image, 0, u"deleted.txt", ShortName("DELETED", "TXT"), {5}, FileData(100), true);
  return image;
}

// FAT12 with 64 KiB clusters (32 sectors of 2048 bytes).
FatImage Fat12LargeClusters() {
  FatLayout layout;
  layout.Bits = 12;
  layout.BytesPerSector = 2048;
  layout.SectorsPerCluster = 32;
  layout.RootEntries = 64;
  layout.ClusterCount = 20;
  layout.VolumeLabel = "CLUSTER64";
  FatImage image(layout);
  PutFile(image, 0, u"big.bin", ShortName("BIG", "BIN"), {2, 3}, FileData(100000, "PK\x03\x04"));
  return image;
}

// Long names that do not hold together: the longest name, a wrong checksum, a sequence without
// its last-part mark, a lone surrogate, a name with a slash and one that is "..", an escaped
// deletion mark, and long-name records left over at the end of the folder.
FatImage Fat12LongNames() {
  FatLayout layout;
  layout.Bits = 12;
  layout.SectorsPerCluster = 1;
  layout.RootEntries = 128;
  layout.ClusterCount = 30;
  layout.VolumeLabel = "NAMES12";
  FatImage image(layout);
  PutFile(image, 0, std::u16string(255, u'n'), ShortName("NNNNNN~1", "TXT"), {2}, FileData(10));
  auto wrongChecksum = NamedRecords(u"wrong checksum.txt", File(ShortName("WRONG", "TXT"), 3, 5));
  wrongChecksum.front()[13] ^= std::byte{0x5A};
  image.AppendRecords(0, wrongChecksum);
  auto noLastMark =
      NamedRecords(u"no last mark in this name.txt", File(ShortName("NOLAST", "TXT"), 3, 5));
  noLastMark.front()[0] &= std::byte{0x3F};
  image.AppendRecords(0, noLastMark);
  image.AppendRecords(0, NamedRecords(u"lone \xD800 surrogate \U0001F600.txt",
                                      File(ShortName("LONE", "TXT"), 4, 5)));
  image.AppendRecords(0, NamedRecords(u"a/b", File(ShortName("AB"), 4, 5)));
  image.AppendRecords(0, NamedRecords(u"..", File(ShortName("DOTDOT"), 4, 5)));
  auto escaped = ShortName("XSCAPED", "TXT");
  escaped[0] = '\x05';
  image.AppendRecords(0, {ShortRecord(File(escaped, 4, 5))});
  PutFile(image, 0, u"Brief an Müller.txt", ShortName("BRIEFA~1", "TXT"), {5},
          FileData(60, "Sehr geehrter"), true);
  auto leftOver = NamedRecords(u"left over", File(ShortName("LEFTOVER"), 6, 5));
  leftOver.pop_back();
  image.AppendRecords(0, leftOver);
  image.Chain({3});
  image.Chain({4});
  image.WriteClusters(3, FileData(5));
  return image;
}

// A FAT12 volume that the lost drive search can rebuild once its boot sector is gone: a long
// chain of consecutive clusters fills its table, two folders give the cluster size, and the root
// folder holds the volume label among more than 16 entries.
FatImage RebuildableFat12() {
  FatLayout layout;
  layout.Bits = 12;
  layout.SectorsPerCluster = 1;
  layout.RootEntries = 32;
  layout.ClusterCount = 60;
  layout.VolumeLabel = "REBUILD12";
  FatImage image(layout);
  std::vector<std::uint32_t> chain;
  for (std::uint32_t cluster = 10; cluster < 40; ++cluster)
    chain.push_back(cluster);
  PutFile(image, 0, u"big.bin", ShortName("BIG", "BIN"), chain, FileData(30 * 512, "MZ"));
  PutFolder(image, 0, u"eins", ShortName("EINS"), 3);
  PutFolder(image, 0, u"zwei", ShortName("ZWEI"), 5);
  for (int i = 0; i < 16; ++i) {
    image.AppendRecords(0, {ShortRecord(File(ShortName("F" + std::to_string(i), "TXT"), 40, 9))});
  }
  image.WriteClusters(40, FileData(9, "Datei"));
  image.Chain({40});
  return image;
}

// A partition entry of a master or extended boot record.
void PutPartition(Bytes& disk, std::size_t tableSector, std::size_t index, std::uint8_t type,
                  std::uint32_t first, std::uint32_t count) {
  const std::size_t at = tableSector * kSector + 446 + 16 * index;
  disk[at + 4] = std::byte{type};
  StoreLittleEndian<std::uint32_t>(disk, at + 8, first);
  StoreLittleEndian<std::uint32_t>(disk, at + 12, count);
  disk[tableSector * kSector + 510] = std::byte{0x55};
  disk[tableSector * kSector + 511] = std::byte{0xAA};
}

void PutAt(Bytes& disk, std::size_t sector, std::span<const std::byte> bytes) {
  if (disk.size() < sector * kSector + bytes.size()) disk.resize(sector * kSector + bytes.size());
  std::copy(bytes.begin(), bytes.end(),
            disk.begin() + static_cast<std::ptrdiff_t>(sector * kSector));
}

// A master boot record with a FAT12 partition and an extended partition whose chain of extended
// boot records comes back to its start; one logical FAT16 drive on the way.
Bytes LoopingExtendedDisk() {
  Bytes disk(160 * kSector);
  const Bytes names = FirstSectors(Fat12LongNames(), 40);
  const Bytes loops = FirstSectors(Fat16Loops(), 50);
  PutPartition(disk, 0, 0, 0x01, 8, 40);
  PutAt(disk, 8, names);
  PutPartition(disk, 0, 1, 0x05, 50, 110);
  PutPartition(disk, 50, 0, 0x06, 2, 4200);
  PutAt(disk, 52, loops);
  PutPartition(disk, 50, 1, 0x05, 0, 110);  // the next extended boot record is this one again
  return disk;
}

// A disk whose partitions lost their boot sectors: a FAT12 volume the search rebuilds from its
// tables and folders, and a FAT32 volume whose backup boot sector survives.
Bytes LostBootDisk() {
  const Bytes rebuildable = FirstSectors(RebuildableFat12(), 80);
  const Bytes fat32 = FirstSectors(Fat32ShortTable(), 70);
  Bytes disk((8 + 80 + 70) * kSector);
  PutPartition(disk, 0, 0, 0x01, 8, 80);
  PutPartition(disk, 0, 1, 0x0C, 88, 70);
  PutAt(disk, 8, rebuildable);
  PutAt(disk, 88, fat32);
  std::fill_n(disk.begin() + 8 * kSector, kSector, std::byte{0});
  std::fill_n(disk.begin() + 88 * kSector, kSector, std::byte{0});
  return disk;
}

// MPEG-1 Layer III frames of 128 kbit/s at 44.1 kHz, 417 bytes each, one of them with a check
// word.
Bytes MpegAudio() {
  Bytes bytes(4096);
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 417) {
    bytes[at] = std::byte{0xFF};
    bytes[at + 1] = at == 0 ? std::byte{0xFA} : std::byte{0xFB};
    bytes[at + 2] = std::byte{0x90};
    bytes[at + 3] = std::byte{0x00};
  }
  return bytes;
}

void WriteClusterInputs(const CorpusWriter& corpus) {
  const std::initializer_list<std::pair<const char*, std::string_view>> signatures = {
      {"jpeg", "\xFF\xD8\xFF\xE0\x00\x10JFIF"sv},
      {"ole-doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv},
      {"png", "\x89PNG\r\n\x1A\n"sv},
      {"riff-wave", "RIFF\x24\x08\x00\x00WAVEfmt "sv},
      {"riff-avi",
       "RIFF\x24\x08\x00\x00"
       "AVI LIST"sv},
      {"exe", "MZ\x90\x00"sv},
      {"zip", "PK\x03\x04\x14\x00"sv},
      {"rar", "Rar!\x1A\x07\x00"sv},
      {"pdf", "%PDF-1.2\n"sv},
      {"midi", "MThd\x00\x00\x00\x06"sv},
      {"mov", "\x00\x00\x00\x20moov"sv},
      {"lzh", "\x20\x00-lh5-"sv},
      {"html", "<!DOCTYPE>\r\n<HTML>\r\n<BODY>"sv},
      {"dxf", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n"sv},
      {"rtf", "{\\rtf1\\ansi\\deff0\r\n"sv},
  };
  for (const auto& [name, signature] : signatures) {
    corpus.Write(Kind::Cluster, name, FileData(512, signature));
  }
  Bytes tar = FileData(512);
  const Bytes ustar = Text("ustar\0"sv);
  std::copy(ustar.begin(), ustar.end(), tar.begin() + 257);
  corpus.Write(Kind::Cluster, "tar", tar);
  Bytes dbase(512);
  dbase[0] = std::byte{0x03};
  corpus.Write(Kind::Cluster, "dbase", dbase);
  corpus.Write(Kind::Cluster, "mpeg-audio", MpegAudio());
}

vestrand::test::ExFatImage ExFatTree() {
  using vestrand::test::ExFatImage;
  constexpr std::uint32_t kClusterBytes = 512;
  ExFatImage image({.BytesPerSector = 512, .SectorsPerCluster = 1, .ClusterCount = 40});
  // A cluster of 512 bytes holds 16 entries: the root keeps its three volume entries and four
  // sets, the rest goes into a folder.
  const std::uint32_t root = image.RootCluster();
  const std::uint32_t docs = image.AddFolder(root, u"Dokumente");
  image.AddFile(docs, u"Brief an Müller.txt", Text("Sehr geehrter Herr Müller."));
  image.AddFile(docs, u"中文文件.txt", FileData(700));
  image.AddFile(docs, u"gelöscht.jpg", FileData(900, "\xFF\xD8\xFF\xE0\x00\x10JFIF"sv), true);
  const std::uint32_t old = image.AddFolder(root, u"Alt", true);
  image.AddFile(old, u"im alten Ordner.txt", FileData(300), true);
  // A file in two pieces with a live one between them, then deleted.
  const std::uint32_t a = image.Allocate(1);
  image.AddFile(docs, u"live.bin", FileData(kClusterBytes));
  const std::uint32_t b = image.Allocate(1);
  image.Chain({a, b});
  image.WriteAcross({a, b}, FileData(kClusterBytes + 20, "%PDF-1.2\n"sv));
  image.MarkUsed(a, false);
  image.MarkUsed(b, false);
  image.Append(root, ExFatImage::EntrySet({.Name = u"pieces.pdf",
                                           .FirstCluster = a,
                                           .DataLength = kClusterBytes + 20,
                                           .NoFatChain = false,
                                           .Deleted = true}));
  const std::uint32_t video = image.Allocate(2);
  image.WriteClusters(video, FileData(2 * kClusterBytes));
  image.Append(root, ExFatImage::EntrySet({.Name = u"clip.mp4",
                                           .FirstCluster = video,
                                           .DataLength = 2 * kClusterBytes - 3,
                                           .ValidDataLength = 100}));
  return image;
}

void WriteExFatInputs(const CorpusWriter& corpus) {
  corpus.Write(Kind::ExFat, "exfat-tree", ExFatTree().Image());
  auto looping = ExFatTree();
  looping.SetFat(looping.RootCluster(), looping.RootCluster());
  corpus.Write(Kind::ExFat, "exfat-looping-root", looping.Image());
  auto backup = ExFatTree();
  backup.Image()[100] = std::byte{0x42};  // the main region's checksum fails
  corpus.Write(Kind::ExFat, "exfat-main-boot-damaged", backup.Image());

  // Entry sets sound but for one field: more secondaries than there are, a name longer than its
  // name entries hold; then the bitmap and the up-case table said to lie beyond the volume.
  using vestrand::test::ExFatImage;
  const auto withSet = [&](const char* name, std::size_t entry, std::size_t offset,
                           std::uint8_t value) {
    auto image = ExFatTree();
    auto set = ExFatImage::EntrySet({.Name = u"damaged.bin", .FirstCluster = 30, .DataLength = 9});
    set[entry][offset] = std::byte{value};
    ExFatImage::Reseal(set);
    image.Chain({image.RootCluster(), image.Allocate(1)});  // the root is full: it grows
    image.Append(image.RootCluster(), set);
    corpus.Write(Kind::ExFat, name, image.Image());
  };
  withSet("exfat-set-count-beyond-the-folder", 0, 1, 17);
  withSet("exfat-name-length-beyond-its-entries", 1, 3, 200);
  const auto withRootEntry = [&](const char* name, std::size_t slot) {
    auto image = ExFatTree();
    const std::uint64_t entry = image.ClusterOffset(image.RootCluster()) + 32 * slot;
    StoreLittleEndian<std::uint32_t>(image.Image(), entry + 20, 0xFFFFFFF0);
    StoreLittleEndian<std::uint64_t>(image.Image(), entry + 24, 1ull << 40);
    corpus.Write(Kind::ExFat, name, image.Image());
  };
  withRootEntry("exfat-bitmap-out-of-range", 1);
  withRootEntry("exfat-upcase-table-out-of-range", 2);
}

void WriteCorpus(const CorpusWriter& corpus) {
  WriteExFatInputs(corpus);
  corpus.Write(Kind::Volume, "fat32-short-table", Fat32ShortTable().Image());
  corpus.Write(Kind::Volume, "fat32-quick-formatted", Fat32QuickFormatted().Image());
  corpus.Write(Kind::Volume, "fat12-entry-across-sectors",
               FirstSectors(Fat12EntryAcrossSectors(), 40));
  corpus.Write(Kind::Volume, "fat16-loops", FirstSectors(Fat16Loops(), 50));
  corpus.Write(Kind::Volume, "fat16-4096-byte-sectors", FirstSectors(Fat16LargeSectors(), 14));
  corpus.Write(Kind::Volume, "fat12-64k-clusters", FirstSectors(Fat12LargeClusters(), 20));
  corpus.Write(Kind::Volume, "fat12-long-names", Fat12LongNames().Image());
  corpus.Write(Kind::Volume, "fat12-rebuildable", FirstSectors(RebuildableFat12(), 80));
  corpus.Write(Kind::Disk, "mbr-looping-extended", LoopingExtendedDisk());
  corpus.Write(Kind::Disk, "mbr-lost-boot-sectors", LostBootDisk());
  WriteClusterInputs(corpus);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    WriteCorpus(CorpusWriter(argv[1]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "fuzz_corpus_generator: %s\n", error.what());
    return 1;
  }
  return 0;
}
