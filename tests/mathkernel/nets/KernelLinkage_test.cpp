// The kernel library, which carries the hull and the solids, links nothing
// of the system beyond the C and C++ runtimes (and the sanitizer runtimes
// of a sanitized build): its dynamic section's NEEDED entries say so.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace kernellinkage_test {

namespace {

// The NEEDED names of a 64-bit ELF shared library; empty when unreadable.
std::vector<std::string> neededOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(in ? static_cast<size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::string> out;
    if (bytes.size() < sizeof(Elf64_Ehdr)) return out;
    Elf64_Ehdr eh;
    std::memcpy(&eh, bytes.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return out;
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, bytes.data() + eh.e_shoff + static_cast<size_t>(i) * eh.e_shentsize, sizeof sh);
        return sh;
    };
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr dyn = section(i);
        if (dyn.sh_type != SHT_DYNAMIC) continue;
        const Elf64_Shdr strtab = section(static_cast<int>(dyn.sh_link));
        for (size_t off = 0; off + sizeof(Elf64_Dyn) <= dyn.sh_size; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            std::memcpy(&d, bytes.data() + dyn.sh_offset + off, sizeof d);
            if (d.d_tag == DT_NULL) break;
            if (d.d_tag == DT_NEEDED) out.emplace_back(bytes.data() + strtab.sh_offset + d.d_un.d_val);
        }
    }
    return out;
}

TEST(KernelLinkage, NeedsOnlyTheLanguageRuntimes) {
    const std::vector<std::string> needed = neededOf("libovxmkh64.so");
    ASSERT_FALSE(needed.empty());
    const std::vector<std::string> allowed = {"libc.so",  "libm.so",    "libstdc++.so", "libgcc_s.so",
                                              "ld-linux", "libasan.so", "libubsan.so"};
    for (const std::string& name : needed) {
        bool ok = false;
        for (const std::string& prefix : allowed) ok = ok || name.rfind(prefix, 0) == 0;
        EXPECT_TRUE(ok) << name;
        EXPECT_EQ(name.find("qhull"), std::string::npos);
    }
}

}  // namespace

}  // namespace kernellinkage_test
