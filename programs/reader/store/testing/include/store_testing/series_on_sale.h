// The store tests' series: volume 1 of the simulator's two-volume series
// (book 100000011) registered in the library as the shelf downloads it,
// and a copy of the simulator's fixtures in which volume 2 (book
// 100000012) is not yet the member's, its sale set by the test.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Qorin::testing {

inline constexpr char16_t kFirstVolumeFile[] = u"10000001101.bpub";
inline constexpr char16_t kSecondVolumeFile[] = u"10000001202.bpub";

// Whether the member already has volume 2: the store then serves its file
// without an order.
enum class SecondVolume { NotOwned, Owned };

// Writes the fixture copy into `folder` (the books are linked, not copied):
// every way of getting volume 2 closed, then `change` applied to its sale.
std::filesystem::path FixturesWithSecondVolume(const std::filesystem::path& folder,
                                               const std::function<void(nlohmann::json& sale)>& change,
                                               SecondVolume owned = SecondVolume::NotOwned);

// Writes a small file `name` into `bookFolder` and registers it in the
// library as volume `split` (place `place`) of the series, bought by member
// 1000001; answers its path.
std::u16string RegisterSeriesVolume(std::u16string_view bookFolder, std::u16string_view bookNum,
                                    std::u16string_view split, std::u16string_view name, int32_t place,
                                    int32_t serviceType = 1);

// Lists volume `split` (place `place`) of the series in the library with no
// file, as the shelf's merge of the purchase list lists a volume whose
// download has not finished.
void ListSeriesVolumeWithoutFile(std::u16string_view bookNum, std::u16string_view split, int32_t place);

}  // namespace Qorin::testing
