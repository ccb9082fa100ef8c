// The words of a heading and a file name that say the numbers are levels or densities.
#include "checks/unit_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelmor {
namespace {

struct WordCase {
  const char* heading;
  const char* word;  // the word of the leftmost match, or nullptr for none
};

void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.heading;
}

class UnitWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(UnitWordTest, LeftmostMatch) {
  const WordCase& c = GetParam();
  const std::optional<std::string_view> word = unitWord(c.heading);
  if (c.word == nullptr) {
    EXPECT_FALSE(word.has_value()) << *word;
  } else {
    EXPECT_EQ(word, std::optional<std::string_view>(c.word));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Headings, UnitWordTest,
    testing::Values(
        // Decibels: "dB" not after a letter.
        WordCase{"Frequency (Hz)\tLevel (dB)", "(dB)"}, WordCase{"f dBV", "dBV"},
        WordCase{"* Freq(Hz) SPL(dB) Phase", "SPL(dB)"}, WordCase{"IdB feedback", nullptr},
        WordCase{"IdB feedback dBV", "dBV"},
        // Densities.
        WordCase{"f  g^2/Hz", "g^2/Hz"}, WordCase{"freq g/rtHz", "g/rtHz"},
        WordCase{"freq g/\xE2\x88\x9AHz", "g/\xE2\x88\x9AHz"}, WordCase{"V/sqrt(Hz)", "V/sqrt(Hz)"},
        WordCase{"f PSD", "PSD"}, WordCase{"f [ASD]", "[ASD]"}, WordCase{"PSDs LAPSD", nullptr},
        WordCase{"f g/rtHz ASD", "g/rtHz"},
        // Decibels in any case.
        WordCase{"Magnitude (db)", "(db)"}, WordCase{"LEVEL DB", "DB"}, WordCase{"x Db", "Db"},
        // A quantity and its unit is no density; a unit per hertz is.
        WordCase{"Frequency/Hz  Amplitude/V", nullptr}, WordCase{"f/Hz a/V", nullptr},
        WordCase{"(freq/Hz)", nullptr}, WordCase{"Freq./Hz", nullptr},
        WordCase{"#Frequency/Hz", nullptr}, WordCase{"Amplitude/V,Frequency/Hz", nullptr},
        WordCase{"f V/Hz", "V/Hz"}, WordCase{"f dB/Hz", "dB/Hz"},
        WordCase{"f EU\xC2\xB2/Hz", "EU\xC2\xB2/Hz"}, WordCase{"frequencies/Hz", "frequencies/Hz"},
        // Frequencies in other units and time columns.
        WordCase{"Frequency (kHz)", "(kHz)"}, WordCase{"f[KHz]", "f[KHz]"},
        WordCase{"MHZ ampl", "MHZ"}, WordCase{"f_mHz", "f_mHz"}, WordCase{"ekHz", nullptr},
        WordCase{"speed [CPM]", "[CPM]"}, WordCase{"rpm", "rpm"}, WordCase{"RPMs", nullptr},
        WordCase{"TIME,CH1", "TIME,CH1"}, WordCase{"t time", "time"},
        WordCase{"Time(s)", "Time(s)"}, WordCase{"Timestamp", nullptr}, WordCase{"tIME", nullptr},
        // Amplitudes and hertz alone.
        WordCase{"Frequency (Hz)\tAmplitude (g)", nullptr}, WordCase{"", nullptr}),
    [](const auto& row) { return "Row" + std::to_string(row.index); });

struct NameCase {
  const char* path;
  bool density;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.path;
}

class NameTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameTest, SaysDensity) {
  EXPECT_EQ(nameSaysDensity(GetParam().path), GetParam().density) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    testing::Values(NameCase{"HALT_psd.txt", true}, NameCase{"flight.psd", true},
                    NameCase{"noise_PSD.txt", true}, NameCase{"dir/data_psd.txt", true},
                    NameCase{"lapsdx.txt", false}, NameCase{"spectrum.txt", false},
                    NameCase{"noise_asd.txt", true}, NameCase{"curve.ASD", true},
                    NameCase{"basdx.txt", false},
                    // Only the file's own name counts, not its folder.
                    NameCase{"psd/spectrum.txt", false}, NameCase{"a_psd/b/x.txt", false}),
    [](const auto& row) { return "Row" + std::to_string(row.index); });

TEST(OwnName, AfterTheLastSeparator) {
  EXPECT_EQ(ownName("dir/data_psd.txt"), "data_psd.txt");
  EXPECT_EQ(ownName("a/b/x_psd.txt"), "x_psd.txt");
  EXPECT_EQ(ownName("x.txt"), "x.txt");
  EXPECT_EQ(ownName("dir/"), "");
}

}  // namespace
}  // namespace kelmor
