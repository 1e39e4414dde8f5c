// The Windows resources as windres compiled them from res/Quellmar.rc, read back from the .res
// file: the version record field by field against the about box, the manifest's dependency,
// rights and DPI awareness, and icon 128 with every image of the executable's icon.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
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

#include "platform/Resources.h"
#include "res/resource.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Dropping the file name and then two directories, tests/windows, leaves the directory that holds
// res. Moving this file to another depth means changing the number of parent_path calls.
const std::filesystem::path kSource =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

// A file that cannot be opened comes back as an empty vector without an error, so callers check
// the size before they read from it.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads n bytes, at most 4, lowest byte first, by starting at the highest and shifting: BD 04 EF
// FE gives 0xFEEF04BD. The checked at() throws past the end, so a truncated record stops the test
// instead of yielding stray values.
std::uint32_t Le(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// A zero-terminated UTF-16 string at `at`; `at` moves past its terminator.
std::u16string ReadUtf16(const Bytes& b, std::size_t& at) {
  std::u16string s;
  // The step runs only after a character other than zero, so the loop ends with `at` on the
  // terminator, and the line below moves past it.
  for (char16_t c; (c = static_cast<char16_t>(Le(b, at, 2))) != 0; at += 2) s += c;
  at += 2;
  return s;
}

// Ordered by type, then by name, so that it can be the key of a map.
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
  // The smallest header: two 4-byte sizes, two 4-byte ordinals and 16 bytes of fixed fields.
  EXPECT_EQ(Le(file, 4, 4), 32u);
  for (std::size_t at = 0; at < file.size();) {
    // The data size leaves out both the header and the padding that follows the data.
    const std::uint32_t dataSize = Le(file, at, 4), headerSize = Le(file, at + 4, 4);
    std::size_t p = at + 8;
    // Type and name are each either 0xFFFF and a 16-bit number, or a zero-terminated string. The
    // lambda moves the shared p past what it reads, so the type has to be read before the name.
    auto ordinal = [&]() -> int {
      if (Le(file, p, 2) != 0xFFFF) {
        ADD_FAILURE() << "a named resource at " << at;
        // The string is still consumed, so that p reaches the next field and the rest of the file
        // can be read after the failure is recorded.
        ReadUtf16(file, p);
        return -1;
      }
      p += 4;
      return static_cast<int>(Le(file, p - 2, 2));
    };
    const int type = ordinal();
    const int name = ordinal();
    // Taken from the header size and not from p, because the header goes on after the name with
    // fields this reader does not look at.
    const std::size_t data = at + headerSize;
    if (at != 0) {
      // A second resource with the same type and name, such as one in another language, would
      // replace the first.
      resources[{type, name}] = Bytes(file.begin() + static_cast<std::ptrdiff_t>(data),
                                      file.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
    }
    // Each header starts on a 4-byte boundary: data at 64 with 5 bytes ends at 69, and the next
    // header is at 72.
    at = Align4(data + dataSize);
  }
  return resources;
}

// One node of a version record: a key, a binary (type 0) or text (type 1) value, children.
struct Node {
  std::u16string key;
  int type = 0;
  // The raw bytes as stored; for text that is UTF-16 with its terminator, which Text() decodes.
  Bytes value;
  std::vector<Node> children;

  // Looks at direct children only. The pointer leads into this node's own vector and lasts no
  // longer than the node; null means no such key.
  const Node* Child(const std::u16string& name) const {
    for (const Node& c : children) {
      if (c.key == name) return &c;
    }
    return nullptr;
  }
  // Stops at the first zero character or at the end of the value, so text with or without a stored
  // terminator reads the same.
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
  // The first length spans the whole node with its key, padding, value and children; the second
  // covers the value alone.
  const std::size_t length = Le(b, at, 2), valueLength = Le(b, at + 2, 2);
  node.type = static_cast<int>(Le(b, at + 4, 2));
  std::size_t p = at + 6;
  node.key = ReadUtf16(b, p);
  // For the root, 6 bytes of header and 32 of key end at 38, so its value starts at 40.
  p = Align4(p);
  // A text value's length counts 16-bit characters.
  const std::size_t valueBytes = node.type == 1 ? 2 * valueLength : valueLength;
  node.value.assign(b.begin() + static_cast<std::ptrdiff_t>(p),
                    b.begin() + static_cast<std::ptrdiff_t>(p + valueBytes));
  // Children fill what is left of the node. A child's length does not count the padding behind it,
  // hence the rounding before each step. In a leaf the value reaches the node's end, so the loop
  // does not run and the recursion stops.
  for (p = Align4(p + valueBytes); p < at + length; p = Align4(p + Le(b, p, 2))) {
    node.children.push_back(ReadNode(b, p));
  }
  return node;
}

// The numbers Windows gives RT_ICON, RT_GROUP_ICON, RT_VERSION and RT_MANIFEST, used as the type
// half of the map's keys.
constexpr int kRtIcon = 3, kRtGroupIcon = 14, kRtVersion = 16, kRtManifest = 24;

// Parses the .res file afresh for each test. A skip or a fatal failure in SetUp keeps the test
// body from running, so the bodies can count on a file that had content.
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

  // A missing resource gives a shared empty vector, so tests check the size and the lookup adds
  // nothing to the map.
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

  // Thirteen 32-bit fields; the reads below go up to field 12, at byte 48, so a shorter value must
  // stop here.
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
  // The key is language and code page in hexadecimal: 0411 is Japanese and 03a4 is 932. The
  // Translation value at the end of this test must name the same pair.
  EXPECT_EQ(table.key, u"041103a4");
  // What Explorer and the task manager show is what the about box shows: its name and
  // version line, and its copyright, whose owner is the company.
  const std::map<std::u16string, std::u16string> want = {
      {u"CompanyName", u"Quellmar 開発チーム"},
      {u"FileDescription", u"Quellmar"},
      {u"FileVersion", u"1.0.0.1"},
      {u"InternalName", u"Quellmar.EXE"},
      {u"LegalCopyright", u"(C) 2026 Quellmar 開発チーム"},
      {u"OriginalFilename", u"Quellmar.EXE"},
      {u"ProductName", u"Quellmar"},
      {u"ProductVersion", u"1.0.0.1"},
  };
  const platform::DialogTemplate* about = platform::FindDialogTemplate(IDD_ABOUTBOX);
  ASSERT_TRUE(about);
  std::vector<std::string> aboutTexts;
  for (const platform::DialogItem& item : about->items) {
    // Leaves out static items without text and those whose text starts with '#', so that only the
    // lines of text are compared.
    if (item.cls == platform::ItemClass::Static && item.text && item.text[0] != '#')
      aboutTexts.push_back(item.text);
  }
  const auto utf8 = [](const std::u16string& s) {
    return QString::fromStdU16String(s).toStdString();
  };
  // Comparing whole vectors also fixes the number of lines and their order in the template.
  EXPECT_EQ(aboutTexts, (std::vector<std::string>{
                            utf8(want.at(u"ProductName")) + " Version 1.0",
                            utf8(want.at(u"LegalCopyright")),
                        }));
  EXPECT_NE(utf8(want.at(u"LegalCopyright")).find(utf8(want.at(u"CompanyName"))),
            std::string::npos);
  std::map<std::u16string, std::u16string> got;
  for (const Node& s : table.children) {
    EXPECT_EQ(s.type, 1) << QString::fromStdU16String(s.key).toStdString();
    got[s.key] = s.Text();
  }
  // Equal sizes, along with every wanted key being found below, rule out extra strings.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [key, value] : want) {
    const std::string name = QString::fromStdU16String(key).toStdString();
    // Must come before got[key], which would insert an empty string for a missing key.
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

// The elements and attributes of the manifest by their path, in document order; an element's
// text as the attribute "text".
using Attributes = std::map<std::string, std::string>;
// Flattens the tree: the path grows at each start tag and shrinks at each end tag, while the
// elements stay in one list. Malformed XML ends the loop early; the failure is recorded and the
// elements read so far are returned.
std::vector<Attributes> ReadManifest(const Bytes& manifest) {
  QXmlStreamReader xml(QByteArray(reinterpret_cast<const char*>(manifest.data()),
                                  static_cast<qsizetype>(manifest.size())));
  std::vector<Attributes> elements;
  std::string path;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      path += '/';
      path += xml.name().toString().toStdString();
      auto& attributes = elements.emplace_back();
      attributes["path"] = path;
      attributes["namespace"] = xml.namespaceUri().toString().toStdString();
      for (const QXmlStreamAttribute& a : xml.attributes()) {
        attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
      }
    } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
      // Text goes to the element opened last, which suits leaves such as dpiAware. Whitespace
      // between tags is skipped, or indentation would count as text.
      elements.back()["text"] = xml.text().toString().toStdString();
    } else if (xml.isEndElement()) {
      path.erase(path.rfind('/'));
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return elements;
}

// Matches the last path segment as a whole: the check for '/' keeps "Identity" from matching
// "assemblyIdentity".
std::vector<Attributes> Named(const std::vector<Attributes>& elements, const std::string& name) {
  std::vector<Attributes> found;
  for (const Attributes& e : elements) {
    const std::string& path = e.at("path");
    if (path.size() >= name.size() + 1 &&
        path.compare(path.size() - name.size(), name.size(), name) == 0 &&
        path[path.size() - name.size() - 1] == '/')
      found.push_back(e);
  }
  return found;
}

TEST_F(WindowsResources, ManifestDependsOnCommonControls6AsksForNoElevationAndIsDpiAware) {
  const Bytes& manifest = Resource(kRtManifest, 1);
  ASSERT_FALSE(manifest.empty()) << "no manifest 1";
  const std::vector<Attributes> elements = ReadManifest(manifest);
  const std::string asm1 = "urn:schemas-microsoft-com:asm.v1";
  const std::string asm3 = "urn:schemas-microsoft-com:asm.v3";
  // Whole attribute maps are compared, so an additional attribute or a third assemblyIdentity
  // fails as well as a wrong value.
  EXPECT_EQ(Named(elements, "assemblyIdentity"),
            (std::vector<Attributes>{
                {{"path", "/assembly/assemblyIdentity"},
                 {"namespace", asm1},
                 {"name", "Microsoft.Windows.Quellmar"},
                 {"version", "1.0.0.0"},
                 {"processorArchitecture", "X86"},
                 {"type", "win32"}},
                {{"path", "/assembly/dependency/dependentAssembly/assemblyIdentity"},
                 {"namespace", asm1},
                 {"name", "Microsoft.Windows.Common-Controls"},
                 {"version", "6.0.0.0"},
                 {"processorArchitecture", "X86"},
                 {"type", "win32"},
                 {"publicKeyToken", "6595b64144ccf1df"},
                 {"language", "*"}},
            }));
  // The program runs with the player's own rights, so Windows never redirects what it writes
  // beside itself.
  EXPECT_EQ(Named(elements, "requestedExecutionLevel"),
            (std::vector<Attributes>{
                {{"path",
                  "/assembly/trustInfo/security/requestedPrivileges/"
                  "requestedExecutionLevel"},
                 {"namespace", asm3},
                 {"level", "asInvoker"},
                 {"uiAccess", "false"}},
            }));
  // System DPI awareness, and none per monitor.
  EXPECT_EQ(Named(elements, "dpiAware"),
            (std::vector<Attributes>{
                {{"path", "/assembly/application/windowsSettings/dpiAware"},
                 {"namespace", "http://schemas.microsoft.com/SMI/2005/WindowsSettings"},
                 {"text", "true"}},
            }));
  EXPECT_TRUE(Named(elements, "dpiAwareness").empty());
  // The enclosing element belongs to asm.v3, while dpiAware inside it has a namespace of its own.
  EXPECT_EQ(Named(elements, "windowsSettings").at(0).at("namespace"), asm3);
}

// The executable's icon: the drawing at 16, 32 and 48 pixels in 8 bits per pixel and at 256 as
// PNG, each image the desktop theme's icon of that size, all of them in icon 128 unchanged.
TEST_F(WindowsResources, Icon128HoldsEveryImageOfTheWindowsIcoFileUnchanged) {
  const Bytes ico = ReadFile(kSource / "res" / "windows" / "Quellmar.ico");
  ASSERT_GE(ico.size(), 6u);
  constexpr int kSizes[] = {16, 32, 48, 256};
  constexpr std::size_t kCount = std::size(kSizes);
  ASSERT_EQ(Le(ico, 4, 2), kCount);
  const Bytes& group = Resource(kRtGroupIcon, 128);
  // A 6-byte header and 14 bytes per image, 62 in all. An .ico entry takes 16 bytes, because it
  // ends in a 4-byte file offset where the group has a 2-byte icon id.
  ASSERT_EQ(group.size(), 6u + kCount * 14) << "a group of four images";
  EXPECT_EQ(Le(group, 2, 2), 1u) << "icon, not cursor";
  ASSERT_EQ(Le(group, 4, 2), kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    const int size = kSizes[i];
    SCOPED_TRACE(size);
    // For the second image, the group entry is at 20 and the .ico entry at 22.
    const std::size_t entry = 6 + 14 * i, file = 6 + 16 * i;
    // The directory writes 256 as 0.
    EXPECT_EQ(ico.at(file), size % 256);
    EXPECT_EQ(ico.at(file + 1), size % 256);
    EXPECT_EQ(Le(ico, file + 6, 2), size == 256 ? 32u : 8u) << "bits per pixel";
    // Width, height, colours, reserved, planes, bit count and size as in the .ico directory.
    for (std::size_t b = 0; b < 12; ++b) EXPECT_EQ(group[entry + b], ico.at(file + b)) << b;
    const int id = static_cast<int>(Le(group, entry + 12, 2));
    EXPECT_EQ(id, static_cast<int>(i) + 1);
    const std::size_t bytes = Le(ico, file + 8, 4), offset = Le(ico, file + 12, 4);
    // Keeps the copy below within the file.
    ASSERT_LE(offset + bytes, ico.size());
    const Bytes image(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                      ico.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
    // An id without an icon resource yields the empty vector and fails here too.
    EXPECT_EQ(Resource(kRtIcon, id), image);
    const bool png = image.size() > 8 && image[0] == 0x89 && image[1] == 'P';
    EXPECT_EQ(png, size == 256);

    // What the image shows: the theme's icon of that size, pixel for pixel.
    QImage shown;
    if (png) {
      shown.loadFromData(image.data(), static_cast<int>(image.size()), "PNG");
    } else {
      // A bitmap image reads as a one-image .ico file.
      QByteArray one;
      // Reserved 0, type 1 for icon, and a count of 1, each as 16 bits with the low byte first.
      const std::uint8_t header[] = {0, 0, 1, 0, 1, 0};
      one.append(reinterpret_cast<const char*>(header), 6);
      // The first 12 bytes of the directory entry hold for the new file as well; only the offset
      // after them changes, since the image now directly follows the header and one entry, at 22.
      one.append(reinterpret_cast<const char*>(&ico[file]), 12);
      const std::uint32_t at = 6 + 16;
      for (int b = 0; b < 4; ++b) one.append(static_cast<char>((at >> (8 * b)) & 0xFF));
      one.append(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
      QBuffer buffer(&one);
      QImageReader reader(&buffer, "ico");
      shown = reader.read();
    }
    // An image that failed to decode is null and has no such size, so the test stops before any
    // pixel is read.
    ASSERT_EQ(shown.size(), QSize(size, size));
    const QImage theme(QString::fromStdString(
        (kSource / "res" / "desktop" / "icons" / ("quellmar-" + std::to_string(size) + ".png"))
            .string()));
    ASSERT_EQ(theme.size(), QSize(size, size));
    int differ = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const QRgb a = shown.pixel(x, y), b = theme.pixel(x, y);
        // Alpha must agree everywhere, but colour counts only where the pixel is not fully
        // transparent. Pixels are counted so that a wrong drawing gives one failure, not up to
        // 65536.
        differ +=
            qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && (a | 0xFF000000u) != (b | 0xFF000000u));
      }
    }
    EXPECT_EQ(differ, 0) << "pixels unlike the theme's icon";
  }
}

}  // namespace
