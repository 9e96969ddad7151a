#pragma once

#include <QRect>

#include <array>

// The window's design, in twips (15 to a pixel at 96 dots per inch) relative to
// the client area's top-left corner.
namespace varnholt::form1_layout {

struct TwipsRect {
    int left;
    int top;
    int width;
    int height;
};

[[nodiscard]] constexpr int ToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

[[nodiscard]] constexpr QRect ToPixels(TwipsRect rect) {
    return {ToPixels(rect.left), ToPixels(rect.top), ToPixels(rect.width), ToPixels(rect.height)};
}

constexpr int kClientWidth = 3885;
constexpr int kClientHeight = 9495;

enum class LabelStyle {
    Credit,      // red on black
    Heading,     // white, centred, Arial 18 point bold
    ColumnTitle, // caption text colour, MS Sans Serif 9.75 point
    KeyDigit,    // white on black
};

struct LabelDesign {
    const char *name;
    const char *caption;
    TwipsRect rect;
    LabelStyle style;
};

constexpr std::array<LabelDesign, 14> kLabels{{
    {"Label1", "   by: Pemberlin", {2520, 1150, 1335, 255}, LabelStyle::Credit},
    {"Label2", "1.", {360, 2280, 135, 255}, LabelStyle::KeyDigit},
    {"Label3", "2.", {360, 2760, 135, 255}, LabelStyle::KeyDigit},
    {"Label4", "3.", {360, 3270, 135, 255}, LabelStyle::KeyDigit},
    {"Label5", "4.", {360, 3765, 135, 255}, LabelStyle::KeyDigit},
    {"Label6", "5.", {360, 4245, 135, 255}, LabelStyle::KeyDigit},
    {"Label7", "6.", {360, 4740, 135, 255}, LabelStyle::KeyDigit},
    {"Label8", "7.", {360, 5235, 135, 255}, LabelStyle::KeyDigit},
    {"Label9", "8.", {360, 5730, 135, 255}, LabelStyle::KeyDigit},
    {"Label10", "9.", {360, 6225, 135, 255}, LabelStyle::KeyDigit},
    {"Label11", "0.", {360, 6720, 135, 255}, LabelStyle::KeyDigit},
    {"Label12", "Key:", {240, 1920, 375, 255}, LabelStyle::ColumnTitle},
    {"Label13", "Say:", {1695, 1920, 495, 255}, LabelStyle::ColumnTitle},
    {"Label14", "Radio Menu", {840, 1440, 2295, 375}, LabelStyle::Heading},
}};

// Combo(k) for k = 1..10; the digit label of Combo(k) is kLabels[k].
constexpr std::array<TwipsRect, 10> kCombos{{
    {795, 2220, 2295, 315},
    {795, 2700, 2295, 315},
    {795, 3210, 2295, 315},
    {795, 3705, 2295, 315},
    {795, 4185, 2295, 315},
    {795, 4680, 2295, 315},
    {795, 5175, 2295, 315},
    {795, 5670, 2295, 315},
    {795, 6165, 2295, 315},
    {795, 6660, 2295, 315},
}};

constexpr TwipsRect kCheck2{795, 7170, 2655, 255};
constexpr TwipsRect kCheck1{795, 7440, 2175, 255};
constexpr TwipsRect kCommand1{795, 7920, 975, 375};
constexpr TwipsRect kCommand2{2115, 7920, 975, 375};
constexpr TwipsRect kImage1{120, 7920, 3600, 1560};

} // namespace varnholt::form1_layout
