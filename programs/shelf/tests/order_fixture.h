// The store the order-list tests run against: the build's fixture library
// with its purchases replaced by 120 of member 1000001 across the
// categories (70 "소장", 20 "10년 소장", 30 "연재"), among them a series
// and a serial that list their files, titles holding "&", "%", "_" and
// Hangul search words, and three books whose files the store serves.
#pragma once

#include <filesystem>

namespace lumeno::shelfapp::testing {

inline constexpr int kOwnedCount = 70;
inline constexpr int kTenYearCount = 20;
inline constexpr int kWebNovelCount = 30;
// Rows of the "소장" list: the three books with files, then the series.
inline constexpr int kSeriesRow = 3;

// Writes the fixture library under `folder` and returns its path.
std::filesystem::path makeOrderFixtures(const std::filesystem::path& folder);

}  // namespace lumeno::shelfapp::testing
