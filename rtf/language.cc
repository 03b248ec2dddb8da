/*
 * Looks a numeric language identifier up in a constant table by binary search and returns a view
 * of the tag stored there. The search relies on rows in strictly rising order, which is checked
 * while compiling, so a misplaced row breaks the build instead of quietly losing a language. The
 * result points at a string literal, so callers may keep it as long as they like.
 */
#include "rtf/language.h"

#include <algorithm>
#include <iterator>

namespace rtf {
namespace {

// One row of the table. Tags may repeat (1034 and 3082 both give "es-ES"), identifiers may not.
struct LanguageEntry {
  int lcid;
  const char* tag;
};

// By identifier, for the binary search below.
// clang-format off
constexpr LanguageEntry kLanguages[] = {
    // The languages alone, without a country (the rich-edit control writes
    // \lang9 for English).
    {1, "ar"}, {2, "bg"}, {3, "ca"}, {4, "zh-Hans"}, {5, "cs"}, {6, "da"}, {7, "de"}, {8, "el"},
    {9, "en"}, {10, "es"}, {11, "fi"}, {12, "fr"}, {13, "he"}, {14, "hu"}, {15, "is"}, {16, "it"},
    {17, "ja"}, {18, "ko"}, {19, "nl"}, {20, "no"}, {21, "pl"}, {22, "pt"}, {24, "ro"}, {25, "ru"},
    {26, "hr"}, {27, "sk"}, {29, "sv"}, {30, "th"}, {31, "tr"}, {34, "uk"}, {36, "sl"}, {37, "et"},
    {38, "lv"}, {39, "lt"}, {42, "vi"},
    {1025, "ar-SA"}, {1026, "bg-BG"}, {1027, "ca-ES"}, {1028, "zh-TW"}, {1029, "cs-CZ"},
    {1030, "da-DK"}, {1031, "de-DE"}, {1032, "el-GR"}, {1033, "en-US"}, {1034, "es-ES"},
    {1035, "fi-FI"}, {1036, "fr-FR"}, {1037, "he-IL"}, {1038, "hu-HU"}, {1039, "is-IS"},
    {1040, "it-IT"}, {1041, "ja-JP"}, {1042, "ko-KR"}, {1043, "nl-NL"}, {1044, "nb-NO"},
    {1045, "pl-PL"}, {1046, "pt-BR"}, {1048, "ro-RO"}, {1049, "ru-RU"}, {1050, "hr-HR"},
    {1051, "sk-SK"}, {1052, "sq-AL"}, {1053, "sv-SE"}, {1054, "th-TH"}, {1055, "tr-TR"},
    {1056, "ur-PK"}, {1057, "id-ID"}, {1058, "uk-UA"}, {1059, "be-BY"}, {1060, "sl-SI"},
    {1061, "et-EE"}, {1062, "lv-LV"}, {1063, "lt-LT"}, {1065, "fa-IR"}, {1066, "vi-VN"},
    {1067, "hy-AM"}, {1068, "az-Latn-AZ"}, {1069, "eu-ES"}, {1071, "mk-MK"}, {1078, "af-ZA"},
    {1079, "ka-GE"}, {1080, "fo-FO"}, {1081, "hi-IN"}, {1086, "ms-MY"}, {1087, "kk-KZ"},
    {1089, "sw-KE"}, {1091, "uz-Latn-UZ"}, {1092, "tt-RU"}, {1093, "bn-IN"}, {1095, "gu-IN"},
    {1097, "ta-IN"}, {1098, "te-IN"}, {1099, "kn-IN"}, {1100, "ml-IN"}, {1102, "mr-IN"},
    {1104, "mn-MN"}, {1106, "cy-GB"}, {1110, "gl-ES"}, {2049, "ar-IQ"}, {2052, "zh-CN"},
    {2055, "de-CH"}, {2057, "en-GB"}, {2058, "es-MX"}, {2060, "fr-BE"}, {2064, "it-CH"},
    {2067, "nl-BE"}, {2068, "nn-NO"}, {2070, "pt-PT"}, {2074, "sr-Latn-CS"}, {2077, "sv-FI"},
    {2108, "ga-IE"}, {3076, "zh-HK"}, {3079, "de-AT"}, {3081, "en-AU"}, {3082, "es-ES"},
    {3084, "fr-CA"}, {3098, "sr-Cyrl-CS"}, {4100, "zh-SG"}, {4103, "de-LU"}, {4105, "en-CA"},
    {4108, "fr-CH"}, {5127, "de-LI"}, {5129, "en-NZ"}, {5132, "fr-LU"}, {6153, "en-IE"},
    {7177, "en-ZA"}, {8201, "en-JM"}, {11274, "es-AR"}, {16393, "en-IN"},
};
// clang-format on

constexpr bool Sorted() {
  // Starts at 1 so that each row has one before it to compare with. The >= turns down equal
  // neighbours too, so an identifier entered twice fails like one out of order.
  for (size_t i = 1; i < std::size(kLanguages); ++i)
    if (kLanguages[i - 1].lcid >= kLanguages[i].lcid) return false;
  return true;
}
static_assert(Sorted(), "kLanguages must be sorted by identifier");

}  // namespace

std::string_view LanguageTag(int lcid) {
  const auto* end = std::end(kLanguages);
  // Gives the first row whose identifier is not below lcid, which need not be a match: 1024 lands
  // on the row for 1025, and 99999 on the end.
  const auto* it = std::lower_bound(std::begin(kLanguages), end, lcid,
                                    [](const LanguageEntry& e, int id) { return e.lcid < id; });
  // The end must be ruled out before the row is read. The equality test then turns a near miss
  // such as 1024 into the empty tag.
  return it != end && it->lcid == lcid ? it->tag : "";
}

}  // namespace rtf
