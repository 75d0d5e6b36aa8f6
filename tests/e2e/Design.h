#pragma once

// The windows' client areas and the controls the end-to-end tests press, in
// twips, as the windows are designed.
#include "Desktop.h"

#include <QPoint>
#include <QString>

namespace larderwick::e2e {

namespace Menu {
const QString Caption = QStringLiteral("Larderwick Recipe File Menu");
constexpr Twips Client{2115, 3225, 7095, 4530};
constexpr QPoint Frame1{120, 120};
constexpr QPoint Frame2{4800, 120};
constexpr Twips AddButton{240, 360, 4095, 615};
constexpr Twips ViewEditButton{240, 1080, 4095, 615};
constexpr Twips DeleteButton{240, 1800, 4095, 615};
constexpr Twips QuitButton{240, 2520, 4095, 615};
// "Dessert": its indicator and the start of its caption, which take the
// click; the rest of the button's box is empty.
constexpr Twips Dessert{120, 1080, 600, 375};
} // namespace Menu

namespace DishNotice {
constexpr Twips Client{2115, 3555, 6690, 2745};
constexpr Twips Okay{2160, 2040, 2415, 615};
} // namespace DishNotice

namespace FileNotice {
constexpr Twips Client{2340, 3915, 6735, 2835};
} // namespace FileNotice

namespace Add {
const QString Caption = QStringLiteral("Add A Recipe");
constexpr Twips Client{1725, 1200, 8040, 7155};
constexpr Twips Name{240, 240, 4215, 450};
constexpr QPoint IngredientsFrame{120, 840};
constexpr QPoint DirectionsFrame{120, 2640};
constexpr Twips Ingredients{120, 240, 7575, 1335};
constexpr Twips Directions{120, 240, 7575, 3375};
constexpr Twips Save{840, 6480, 2655, 495};
} // namespace Add

namespace Select {
const QString Caption = QStringLiteral("Select A Recipe");
constexpr Twips Client{2430, 2265, 5985, 5820};
// The list's first row: the list starts at 600, a row of 12 pt text is
// about 270 twips high below the list's border.
constexpr Twips FirstEntry{120, 630, 4215, 240};
constexpr Twips SelectButton{4560, 120, 1335, 975};
} // namespace Select

namespace Edit {
const QString Caption = QStringLiteral("Edit A Recipe");
constexpr Twips Client{1875, 915, 8070, 7350};
constexpr QPoint IngredientsFrame{120, 1320};
constexpr Twips Ingredients{120, 240, 7575, 1335};
constexpr Twips Save{120, 6840, 2535, 375};
constexpr Twips Close{2760, 6840, 2535, 375};
} // namespace Edit

namespace Delete {
const QString Caption = QStringLiteral("Delete A Recipe");
constexpr Twips Client{2535, 2310, 6000, 5775};
constexpr Twips FirstEntry{120, 750, 4215, 240};
constexpr Twips DeleteButton{4440, 120, 1335, 975};
// The file notice, placed where it is designed, covers the lower part of
// "Close"; its upper 270 twips stay in sight.
constexpr Twips CloseVisiblePart{4440, 1320, 1335, 270};
} // namespace Delete

namespace FailureNotice {
constexpr Twips Client{1800, 3300, 7200, 3000};
} // namespace FailureNotice

namespace Delete {
constexpr Twips NameBox{120, 120, 4215, 390};
} // namespace Delete

} // namespace larderwick::e2e
