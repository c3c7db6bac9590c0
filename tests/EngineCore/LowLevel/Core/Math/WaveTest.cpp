#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Wave.h"

using namespace Velmora::EngineCore;

namespace {

// The shape's value at phase position p (frequency 0 holds the phase).
float Shape(u8 type, float p) {
    Wave wave;
    wave.type = type;
    wave.amplitude = 1.0f;
    wave.phase = p;
    return wave.Evaluate(123.0f);
}

}  // namespace

TEST(Wave, Shapes) {
    struct Row {
        u8 type;
        float p, value;
    } const rows[] = {
        {Wave::kWaveTypeConstant, 0.3f, 1.0f},      {Wave::kWaveTypeSinus, 0.25f, 1.0f},
        {Wave::kWaveTypeSinus, 0.75f, -1.0f},       {Wave::kWaveTypeTriangle, 0.0f, -1.0f},
        {Wave::kWaveTypeTriangle, 0.25f, 0.0f},     {Wave::kWaveTypeTriangle, 0.5f, 1.0f},
        {Wave::kWaveTypeTriangle, 0.75f, 0.0f},     {Wave::kWaveTypeSquare, 0.49f, 1.0f},
        {Wave::kWaveTypeSquare, 0.5f, -1.0f},       {Wave::kWaveTypeSawtooth, 0.3f, 0.3f},
        {Wave::kWaveTypeSawtoothInv, 0.3f, 0.7f},   {Wave::kWaveTypeSinusNoise, 0.25f, 0.0f},
        {Wave::kWaveTypeSinusNoise, 0.125f, std::sin(0.78539819f) * std::sin(1.5707964f) * std::sin(7.853982f)},
        {7, 0.3f, 0.0f},
    };
    for (const Row& row : rows) EXPECT_NEAR(Shape(row.type, row.p), row.value, 1e-5f) << int(row.type) << " " << row.p;
}

TEST(Wave, TimeFrequencyBaseAndAmplitude) {
    Wave wave;
    wave.type = Wave::kWaveTypeSawtooth;
    wave.base = 2.0f;
    wave.amplitude = 3.0f;
    wave.frequency = 0.5f;
    wave.phase = 0.25f;
    EXPECT_FLOAT_EQ(wave.Evaluate(0.0f), 2.75f);
    EXPECT_FLOAT_EQ(wave.Evaluate(1.0f), 2.0f + 3.0f * 0.75f);
    EXPECT_FLOAT_EQ(wave.Evaluate(2.0f), 2.75f);  // one full period later
    // A negative time keeps a negative position in the period.
    wave.phase = 0.0f;
    EXPECT_FLOAT_EQ(wave.Evaluate(-0.5f), 2.0f + 3.0f * -0.25f);
    wave.type = Wave::kWaveTypeSquare;
    EXPECT_FLOAT_EQ(wave.Evaluate(-1.5f), 5.0f);
    // A new wave is constant with a zero amplitude: its value is its base.
    EXPECT_EQ(Wave().Evaluate(10.0f), 0.0f);
}
