/*
 * Reads a version resource in two steps: a recursive parser turns the bytes into a tree of blocks,
 * then the tree is searched by key to fill the plain result. Each block is confined to its
 * parent's range, and any length that breaks out of it ends the parse with BadFile. Unknown keys
 * below the root are ignored.
 */
#include "bench/version_resource.h"

#include "bench/bytes.h"
#include "bench/errors.h"

namespace bench {

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// The root is at depth 0 and string entries at depth 3; the limit stops damaged data from
// recursing without end.
constexpr int kMaxDepth = 4;

// One node of the version tree: a key, a value, and child nodes.
struct Block {
    std::string key;
    uint16_t type = 0;  // 1: text value, 0: binary value
    std::vector<uint8_t> value;
    std::vector<Block> children;
};

class Parser {
public:
    Parser(const std::vector<uint8_t>& data, const std::string& path) : d_(data), path_(path) {}

    Block block(size_t at, size_t end, int depth) const {
        if (depth > kMaxDepth) bad("nests too deeply");
        const uint16_t length = get16(at, end);
        const uint16_t valueLength = get16(at + 2, end);
        Block b;
        b.type = get16(at + 4, end);
        // The length counts the block's own 6-byte header, so a smaller one is malformed. This
        // minimum also keeps the sibling loop below moving forward.
        if (length < 6 || at + length > end) bad("has a block whose length runs past its parent");
        const size_t blockEnd = at + length;
        size_t p = at + 6;
        for (;;) {  // the key: UTF-16, zero-terminated
            const uint16_t c = get16(p, blockEnd);
            p += 2;
            if (c == 0) break;
            b.key += c < 0x80 ? char(c) : '?';
        }
        // Values and children start on 4-byte boundaries counted from the start of the resource.
        // For the root, 6 header bytes and a 32-byte key end at 38, so the value starts at 40.
        p = align4(p);
        // Text lengths count UTF-16 units, binary ones bytes: a text length of 5 means 10 bytes.
        const size_t valueBytes = b.type == 1 ? size_t(valueLength) * 2 : valueLength;
        if (valueBytes && p + valueBytes > blockEnd) bad("has a value that runs past its block");
        if (valueBytes) b.value.assign(d_.begin() + long(p), d_.begin() + long(p + valueBytes));
        p = align4(p + valueBytes);
        while (p + 6 <= blockEnd) {
            b.children.push_back(block(p, blockEnd, depth + 1));
            // The recursive call has already checked this length, so it can be read again to find
            // the next sibling.
            p = align4(p + get16(p, blockEnd));
        }
        return b;
    }

    [[noreturn]] void bad(const std::string& why) const { throw BadFile(path_ + ": the version resource " + why); }

private:
    uint16_t get16(size_t at, size_t end) const {
        if (at + 2 > end || at + 2 > d_.size()) bad("is truncated");
        return le16(d_, at);
    }
    static size_t align4(size_t v) { return (v + 3) & ~size_t(3); }

    // Both are references, so the caller's data and path must outlive the parser.
    const std::vector<uint8_t>& d_;
    const std::string& path_;
};

std::string text(const std::vector<uint8_t>& v) {
    std::string s;
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const uint16_t c = le16(v, i);
        if (c == 0) break;
        s += c < 0x80 ? char(c) : '?';
    }
    return s;
}

}  // namespace

VersionInfo parseVersionResource(const std::vector<uint8_t>& data, const std::string& path) {
    const Parser parser(data, path);
    const Block root = parser.block(0, data.size(), 0);
    if (root.key != "VS_VERSION_INFO") parser.bad("does not start with VS_VERSION_INFO");
    VersionInfo v;
    v.present = true;
    // A shorter or absent fixed part is accepted and leaves these fields zero.
    if (root.value.size() >= 52) {
        if (le32(root.value, 0) != kFixedInfoSignature) parser.bad("has a fixed part without its signature");
        v.fileVersionMS = le32(root.value, 8);
        v.fileVersionLS = le32(root.value, 12);
        v.productVersionMS = le32(root.value, 16);
        v.productVersionLS = le32(root.value, 20);
        v.fileFlagsMask = le32(root.value, 24);
        v.fileFlags = le32(root.value, 28);
        v.fileOS = le32(root.value, 32);
        v.fileType = le32(root.value, 36);
        v.fileSubtype = le32(root.value, 40);
    }
    for (const Block& info : root.children) {
        if (info.key == "StringFileInfo") {
            for (const Block& table : info.children) {
                // Tables share one map: the last table's key is kept, and a repeated entry name
                // takes the later value.
                v.stringTable = table.key;
                for (const Block& entry : table.children) v.strings[entry.key] = text(entry.value);
            }
        } else if (info.key == "VarFileInfo") {
            for (const Block& var : info.children)
                if (var.key == "Translation")
                    for (size_t i = 0; i + 4 <= var.value.size(); i += 4) v.translations.push_back(le32(var.value, i));
        }
    }
    return v;
}

}  // namespace bench
