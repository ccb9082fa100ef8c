// Whether two file identities are one file: by device and inode number, or, seen through an
// overlay mount under two device numbers, by inode number, size and both times.
#include "os/descriptors.h"

#include <gtest/gtest.h>

namespace kelmor {
namespace {

struct IdentityCase {
  const char* name;
  FileIdentity a;
  FileIdentity b;
  bool same;
};

void PrintTo(const IdentityCase& c, std::ostream* os) {
  *os << c.name;
}

class SameFileTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(SameFileTest, BothWays) {
  const IdentityCase& c = GetParam();
  EXPECT_EQ(sameFile(c.a, c.b), c.same);
  EXPECT_EQ(sameFile(c.b, c.a), c.same);
}

// Device, inode, whether the times are known, size, modification and change time (ns).
const FileIdentity kFile{1, 42, true, 100, 5'000, 7'000};

INSTANTIATE_TEST_SUITE_P(
    Identities, SameFileTest,
    testing::Values(
        IdentityCase{"SameDeviceAndInode", kFile, {1, 42, true, 200, 6'000, 8'000}, true},
        IdentityCase{"OverlayLayer", kFile, {2, 42, true, 100, 5'000, 7'000}, true},
        // Another file on another device that happens to share the rest but its change time.
        IdentityCase{"OtherChangeTime", kFile, {2, 42, true, 100, 5'000, 7'001}, false},
        IdentityCase{"TimesUnknown", {1, 42}, {2, 42}, false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelmor
