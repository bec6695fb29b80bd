/*
 * Pins the lookups that turn a wave code into a synthesis model and into its row of partial data.
 * Together the tests fix both the normal mapping and the fallback for codes a table does not
 * cover, so reordering rows or changing a default fails here.
 */
#include "engine/ToneTables.h"

#include <gtest/gtest.h>

using namespace tavo;

TEST(ToneTables, ModelOfEveryWaveCode) {
    struct Case { int code; ToneModel model; };
    // With the loop over 2 to 19 below, this covers codes 0 to 39; 40 and -1 show that codes
    // outside that range fall back to Bank.
    const Case cases[] = {
        {0, ToneModel::BankPair}, {1, ToneModel::Bank},     {20, ToneModel::Bank},
        {21, ToneModel::Cymbal},  {22, ToneModel::Cymbal},  {23, ToneModel::Sine},
        {24, ToneModel::Saw},     {25, ToneModel::Square},  {26, ToneModel::Triangle},
        {27, ToneModel::Bank},    {28, ToneModel::FmChain}, {29, ToneModel::FmStack},
        {30, ToneModel::FmStack}, {31, ToneModel::FmStack}, {32, ToneModel::FmChain},
        {33, ToneModel::FmChain}, {34, ToneModel::FmStack}, {35, ToneModel::TBridge},
        {36, ToneModel::HpSquare}, {37, ToneModel::Pulse},  {38, ToneModel::Ring},
        {39, ToneModel::Ring},    {40, ToneModel::Bank},    {-1, ToneModel::Bank},
    };
    for (const Case& c : cases) EXPECT_EQ(toneModelOfCode(c.code), c.model) << "code " << c.code;
    for (int code = 2; code <= 19; ++code) EXPECT_EQ(toneModelOfCode(code), ToneModel::Bank) << code;
}

TEST(ToneTables, PartialDataRowsByWaveCode) {
    EXPECT_EQ(&bankWave(27), &bankWave(27));
    EXPECT_EQ(bankWave(27).levels[3], 2920);  // row 21 differs from row 20 here
    EXPECT_EQ(bankWave(20).levels[3], 2603);
    // Comparing addresses proves that both codes share one row: codes without bank data, here 30
    // and -1, get the row of wave 7.
    EXPECT_EQ(&bankWave(30), &bankWave(7));
    EXPECT_EQ(&bankWave(-1), &bankWave(7));
    EXPECT_EQ(bankWave(0).count, 2);
    EXPECT_EQ(bankWave(18).count, 14);
    EXPECT_EQ(bankWave(1).type, 2);
    EXPECT_EQ(bankWave(1).shift, 2);
    EXPECT_EQ(bankWave(16).steps[15], 5309);
    for (int code = 0; code <= 27; ++code) EXPECT_EQ(bankWave(code).steps[0], 0) << code;

    EXPECT_EQ(ringSteps(38)[1], 15729);
    // Ring and cymbal lookups have their own fallbacks, the rows of 38 and 21.
    EXPECT_EQ(&ringSteps(0), &ringSteps(38));
    EXPECT_EQ(ringSteps(39)[9], 7910);
    EXPECT_EQ(cymbalSteps(21)[1], 11385);
    EXPECT_EQ(&cymbalSteps(5), &cymbalSteps(21));
    EXPECT_EQ(cymbalSteps(22)[5], 11683);
}
