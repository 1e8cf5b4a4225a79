/*
 * Extracts named symbols and their values from a 32-bit little-endian ELF file. The file is read
 * whole into memory, its header is checked, and then the section headers are walked for symbol
 * tables, each paired with the string table it links to. Offsets taken from the file are tested
 * against its size before use, and a malformed section ends the read with an error. Symbols
 * without a usable name are skipped.
 */
#include "elf_symbols.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace termlink::apphost {
namespace {

constexpr size_t kElfHeaderBytes = 52;
constexpr size_t kSectionHeaderBytes = 40;
constexpr size_t kSymbolBytes = 16;
constexpr std::uint32_t kSymbolTableType = 2;  // SHT_SYMTAB
constexpr std::uint32_t kStringTableType = 3;  // SHT_STRTAB
// Caps the buffer allocated for the file.
constexpr size_t kMaximumFileBytes = 64 * 1024 * 1024;

// Bounds-checked little-endian reads over the file's bytes; every offset comes from the file.
class ByteView {
public:
    explicit ByteView(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // Subtracting instead of adding keeps the test free of overflow: in a file of 100 bytes,
    // offset 90 with length 20 fails because 20 exceeds 10.
    bool Contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    // Does no check of its own, and neither does Half: the caller must have passed the range
    // through Contains first.
    std::uint32_t Word(size_t offset) const {
        return static_cast<std::uint32_t>(bytes_[offset]) |
               static_cast<std::uint32_t>(bytes_[offset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[offset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[offset + 3]) << 24;
    }
    std::uint16_t Half(size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    const std::uint8_t* At(size_t offset) const { return bytes_.data() + offset; }

private:
    // Only a reference, so the vector must outlive the view and must not be resized while it is in
    // use.
    const std::vector<std::uint8_t>& bytes_;
};

struct Section {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    // For a symbol table, the index of the section that holds its names.
    std::uint32_t link = 0;
};

Expected<Section> ReadSection(const ByteView& view, std::uint32_t tableOffset, std::uint32_t index,
                              std::uint32_t count) {
    if (index >= count) {
        return Error{"section index out of range"};
    }
    // Computed in 64 bits, since a table offset near 4 GiB would wrap in 32 bits and could pass
    // the range check.
    const std::uint64_t at = tableOffset + std::uint64_t{index} * kSectionHeaderBytes;
    if (!view.Contains(at, kSectionHeaderBytes)) {
        return Error{"section header outside the file"};
    }
    Section section;
    section.type = view.Word(at + 4);
    section.offset = view.Word(at + 16);
    section.size = view.Word(at + 20);
    section.link = view.Word(at + 24);
    // A NOBITS section, such as .bss, takes up no bytes in the file, so its size may legitimately
    // reach past the end.
    if (!view.Contains(section.offset, section.size) && section.type != 8 /* SHT_NOBITS */) {
        return Error{"section contents outside the file"};
    }
    return section;
}

}  // namespace

Expected<SymbolTable> ReadElfSymbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Error{"cannot open ELF file " + path};
    }
    file.seekg(0, std::ios::end);
    const std::streamoff fileBytes = file.tellg();
    // tellg returns -1 on failure, which the first test catches before the conversion to unsigned.
    if (fileBytes < 0 || static_cast<std::uint64_t>(fileBytes) > kMaximumFileBytes) {
        return Error{path + ": larger than an application image's ELF file can be"};
    }
    file.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(fileBytes));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), fileBytes)) {
        return Error{"cannot read ELF file " + path};
    }
    const ByteView view(bytes);
    // The length test comes first, so the bytes after it exist. The magic is split into two
    // literals because the E would otherwise be read as part of the hex escape.
    if (!view.Contains(0, kElfHeaderBytes) ||
        std::memcmp(view.At(0),
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        bytes[4] != 1 /* 32-bit */ || bytes[5] != 1 /* little-endian */) {
        return Error{path + ": not a 32-bit little-endian ELF file"};
    }
    const std::uint32_t sectionTable = view.Word(32);
    const std::uint32_t sectionCount = view.Half(48);
    // ReadSection steps through the table by a fixed size, so any other entry size would misplace
    // every header after the first.
    if (view.Half(46) != kSectionHeaderBytes) {
        return Error{path + ": unexpected section header size"};
    }

    SymbolTable symbols;
    for (std::uint32_t index = 0; index < sectionCount; ++index) {
        auto section = ReadSection(view, sectionTable, index, sectionCount);
        if (!section) {
            return Error{path + ": " + section.ErrorMessage()};
        }
        if (section->type != kSymbolTableType) {
            continue;
        }
        // Requiring the string table type also rules out a NOBITS section, whose range ReadSection
        // does not enforce.
        auto names = ReadSection(view, sectionTable, section->link, sectionCount);
        if (!names || names->type != kStringTableType) {
            return Error{path + ": the symbol table has no string table"};
        }
        // Only whole entries are read: a table of 40 bytes yields those at 0 and 16, and the last
        // 8 bytes are ignored.
        for (std::uint64_t at = section->offset;
             at + kSymbolBytes <= std::uint64_t{section->offset} + section->size;
             at += kSymbolBytes) {
            const std::uint32_t nameOffset = view.Word(at);
            // Name offset 0 marks a symbol without a name; an offset past the string table could
            // not be read.
            if (nameOffset == 0 || nameOffset >= names->size) {
                continue;
            }
            const char* name = reinterpret_cast<const char*>(view.At(names->offset + nameOffset));
            // The search for the terminator is limited to the rest of the table, so reaching that
            // limit means there is none.
            const size_t nameLength = strnlen(name, names->size - nameOffset);
            if (nameLength == names->size - nameOffset) {
                continue;  // not terminated inside its table
            }
            symbols.emplace(std::string(name, nameLength), view.Word(at + 4));
        }
    }
    // Also reached when a symbol table exists but none of its entries has a usable name.
    if (symbols.empty()) {
        return Error{path + ": no symbol table"};
    }
    return symbols;
}

}  // namespace termlink::apphost
