// The Windows resources as windres compiled them from res/Quellmar.rc, read back from the .res
// file: the version record field by field, the manifest's dependency, and icon 128.
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::filesystem::path kSource =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// A zero-terminated UTF-16 string at `at`; `at` moves past its terminator.
std::u16string ReadUtf16(const Bytes& b, std::size_t& at) {
  std::u16string s;
  for (char16_t c; (c = static_cast<char16_t>(Le(b, at, 2))) != 0; at += 2) s += c;
  at += 2;
  return s;
}

struct ResourceId {
  int type;
  int name;
  bool operator<(const ResourceId& o) const {
    return type != o.type ? type < o.type : name < o.name;
  }
};

// The resources of a 32-bit .res file, by numeric type and name.
std::map<ResourceId, Bytes> ReadResFile(const Bytes& file) {
  std::map<ResourceId, Bytes> resources;
  // The file opens with an empty resource of type 0 and name 0 that marks it as 32-bit.
  EXPECT_EQ(Le(file, 0, 4), 0u);
  EXPECT_EQ(Le(file, 4, 4), 32u);
  for (std::size_t at = 0; at < file.size();) {
    const std::uint32_t dataSize = Le(file, at, 4), headerSize = Le(file, at + 4, 4);
    std::size_t p = at + 8;
    auto ordinal = [&]() -> int {
      if (Le(file, p, 2) != 0xFFFF) {
        ADD_FAILURE() << "a named resource at " << at;
        ReadUtf16(file, p);
        return -1;
      }
      p += 4;
      return static_cast<int>(Le(file, p - 2, 2));
    };
    const int type = ordinal();
    const int name = ordinal();
    const std::size_t data = at + headerSize;
    if (at != 0) {
      resources[{type, name}] = Bytes(file.begin() + static_cast<std::ptrdiff_t>(data),
                                      file.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
    }
    at = Align4(data + dataSize);
  }
  return resources;
}

// One node of a version record: a key, a binary (type 0) or text (type 1) value, children.
struct Node {
  std::u16string key;
  int type = 0;
  Bytes value;
  std::vector<Node> children;

  const Node* Child(const std::u16string& name) const {
    for (const Node& c : children) {
      if (c.key == name) return &c;
    }
    return nullptr;
  }
  std::u16string Text() const {
    std::u16string s;
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
      const auto c = static_cast<char16_t>(value[i] | value[i + 1] << 8);
      if (c == 0) break;
      s += c;
    }
    return s;
  }
};

// Offsets are aligned from the start of the record, which the .res file keeps aligned.
Node ReadNode(const Bytes& b, std::size_t at) {
  Node node;
  const std::size_t length = Le(b, at, 2), valueLength = Le(b, at + 2, 2);
  node.type = static_cast<int>(Le(b, at + 4, 2));
  std::size_t p = at + 6;
  node.key = ReadUtf16(b, p);
  p = Align4(p);
  // A text value's length counts 16-bit characters.
  const std::size_t valueBytes = node.type == 1 ? 2 * valueLength : valueLength;
  node.value.assign(b.begin() + static_cast<std::ptrdiff_t>(p),
                    b.begin() + static_cast<std::ptrdiff_t>(p + valueBytes));
  for (p = Align4(p + valueBytes); p < at + length; p = Align4(p + Le(b, p, 2))) {
    node.children.push_back(ReadNode(b, p));
  }
  return node;
}

constexpr int kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

class WindowsResources : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUELLMAR_WINDOWS_RES).empty()) {
      GTEST_SKIP() << "i686-w64-mingw32-windres was not found when the build was configured "
                      "(apt-get install binutils-mingw-w64-i686)";
    }
    const Bytes file = ReadFile(QUELLMAR_WINDOWS_RES);
    ASSERT_FALSE(file.empty()) << QUELLMAR_WINDOWS_RES;
    resources_ = ReadResFile(file);
  }

  const Bytes& Resource(int type, int name) {
    static const Bytes none;
    auto it = resources_.find({type, name});
    return it == resources_.end() ? none : it->second;
  }

  std::map<ResourceId, Bytes> resources_;
};

TEST_F(WindowsResources, VersionRecordNamesVersion1001InJapaneseCodePage932) {
  const Bytes& record = Resource(kRtVersion, 1);
  ASSERT_FALSE(record.empty()) << "no version record 1";
  const Node root = ReadNode(record, 0);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");

  ASSERT_EQ(root.value.size(), 52u) << "VS_FIXEDFILEINFO";
  const auto fixed = [&](int field) {
    return Le(root.value, 4 * static_cast<std::size_t>(field), 4);
  };
  EXPECT_EQ(fixed(0), 0xFEEF04BDu) << "signature";
  EXPECT_EQ(fixed(2), 0x00010000u) << "file version 1.0";
  EXPECT_EQ(fixed(3), 0x00000001u) << "file version .0.1";
  EXPECT_EQ(fixed(4), 0x00010000u) << "product version 1.0";
  EXPECT_EQ(fixed(5), 0x00000001u) << "product version .0.1";
  EXPECT_EQ(fixed(6), 0x3Fu) << "flags mask";
  EXPECT_EQ(fixed(7), 0u) << "flags";
  EXPECT_EQ(fixed(8), 0x4u) << "VOS__WINDOWS32";
  EXPECT_EQ(fixed(9), 0x1u) << "VFT_APP";
  EXPECT_EQ(fixed(10), 0u) << "subtype";
  EXPECT_EQ(fixed(11), 0u) << "date";
  EXPECT_EQ(fixed(12), 0u) << "date";

  const Node* strings = root.Child(u"StringFileInfo");
  ASSERT_TRUE(strings);
  ASSERT_EQ(strings->children.size(), 1u);
  const Node& table = strings->children[0];
  EXPECT_EQ(table.key, u"041103a4");
  // The description's ソ is 0x83 0x5C in CP932: it arrives whole only from a UTF-8 script.
  const std::map<std::u16string, std::u16string> want = {
      {u"CompanyName", u"TODO: <会社名>"},
      {u"FileDescription", u"TODO: <ソフトウェアの説明>"},
      {u"FileVersion", u"1.0.0.1"},
      {u"InternalName", u"Quellmar.EXE"},
      {u"LegalCopyright", u"TODO: <著作権表示>"},
      {u"OriginalFilename", u"Quellmar.EXE"},
      {u"ProductName", u"TODO: <製品名>"},
      {u"ProductVersion", u"1.0.0.1"},
  };
  std::map<std::u16string, std::u16string> got;
  for (const Node& s : table.children) {
    EXPECT_EQ(s.type, 1) << QString::fromStdU16String(s.key).toStdString();
    got[s.key] = s.Text();
  }
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [key, value] : want) {
    const std::string name = QString::fromStdU16String(key).toStdString();
    ASSERT_TRUE(got.count(key)) << name;
    EXPECT_EQ(QString::fromStdU16String(got[key]).toStdString(),
              QString::fromStdU16String(value).toStdString())
        << name;
  }

  const Node* vars = root.Child(u"VarFileInfo");
  ASSERT_TRUE(vars);
  const Node* translation = vars->Child(u"Translation");
  ASSERT_TRUE(translation);
  ASSERT_EQ(translation->value.size(), 4u);
  EXPECT_EQ(Le(translation->value, 0, 2), 0x0411u) << "Japanese";
  EXPECT_EQ(Le(translation->value, 2, 2), 932u) << "code page";
}

TEST_F(WindowsResources, ManifestDependsOnCommonControls6) {
  const Bytes& manifest = Resource(kRtManifest, 1);
  ASSERT_FALSE(manifest.empty()) << "no manifest 1";
  QXmlStreamReader xml(QByteArray(reinterpret_cast<const char*>(manifest.data()),
                                  static_cast<qsizetype>(manifest.size())));
  std::vector<std::map<std::string, std::string>> identities;  // own first, then dependencies
  std::string path;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      path += '/';
      path += xml.name().toString().toStdString();
      if (xml.name() == u"assemblyIdentity") {
        auto& attributes = identities.emplace_back();
        attributes["path"] = path;
        for (const QXmlStreamAttribute& a : xml.attributes()) {
          attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
        }
      }
    } else if (xml.isEndElement()) {
      path.erase(path.rfind('/'));
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  using Attributes = std::map<std::string, std::string>;
  EXPECT_EQ(identities, (std::vector<Attributes>{
                            {{"path", "/assembly/assemblyIdentity"},
                             {"name", "Microsoft.Windows.Quellmar"},
                             {"version", "1.0.0.0"},
                             {"processorArchitecture", "X86"},
                             {"type", "win32"}},
                            {{"path", "/assembly/dependency/dependentAssembly/assemblyIdentity"},
                             {"name", "Microsoft.Windows.Common-Controls"},
                             {"version", "6.0.0.0"},
                             {"processorArchitecture", "X86"},
                             {"type", "win32"},
                             {"publicKeyToken", "6595b64144ccf1df"},
                             {"language", "*"}},
                        }));
}

TEST_F(WindowsResources, Icon128HoldsBothImagesOfTheIcoFileUnchanged) {
  const Bytes ico = ReadFile(kSource / "res" / "Quellmar.ico");
  ASSERT_EQ(Le(ico, 4, 2), 2u);
  const Bytes& group = Resource(kRtGroupIcon, 128);
  ASSERT_EQ(group.size(), 6u + 2 * 14) << "a group of two images";
  EXPECT_EQ(Le(group, 2, 2), 1u) << "icon, not cursor";
  ASSERT_EQ(Le(group, 4, 2), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::size_t entry = 6 + 14 * i, file = 6 + 16 * i;
    // Width, height, colours, reserved, planes, bit count and size as in the .ico directory.
    for (std::size_t b = 0; b < 12; ++b) EXPECT_EQ(group[entry + b], ico.at(file + b)) << b;
    const int id = static_cast<int>(Le(group, entry + 12, 2));
    EXPECT_EQ(id, static_cast<int>(i) + 1);
    const std::size_t size = Le(ico, file + 8, 4), offset = Le(ico, file + 12, 4);
    const Bytes image(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                      ico.begin() + static_cast<std::ptrdiff_t>(offset + size));
    EXPECT_EQ(Resource(kRtIcon, id), image);
  }
  EXPECT_EQ(group[0 + 6], 32);
  EXPECT_EQ(group[14 + 6], 16);
}

}  // namespace
