#include "glyphon/qt/import_glyphs_dialog.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace glyphon {
namespace {

TEST(ImportGlyphsDialogTest, TheFieldsBecomeTheRequest)
{
    test::TScriptedDialogs dialogs;
    TImportGlyphsDialog dialog(dialogs);
    dialog.FontEdit()->setText("/fonts/a.ttf");
    dialog.PixelHeightBox()->setValue(14);

    // A range, typed as a character and as a code point; the baseline from the font.
    dialog.FirstGlyphBox()->setValue(0xC0);
    dialog.FirstCharEdit()->setText(QString::fromUtf8("\xD0\x90")); // Cyrillic A
    dialog.LastCharEdit()->setText("U+044F");
    std::optional<TFontImportRequest> request = dialog.Request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->FontFileName, "/fonts/a.ttf");
    EXPECT_EQ(request->PixelHeight, 14);
    EXPECT_FALSE(request->Baseline);
    EXPECT_EQ(request->Mapping, TImportMapping::Range);
    EXPECT_EQ(request->FirstGlyph, 0xC0u);
    EXPECT_EQ(request->FirstChar, U'\u0410');
    EXPECT_EQ(request->LastChar, U'\u044F');

    // A set baseline, the table chosen through its file dialog, then the code page layout.
    dialog.FontBaselineBox()->setChecked(false);
    EXPECT_TRUE(dialog.BaselineBox()->isEnabled());
    dialog.BaselineBox()->setValue(11);
    dialogs.Answer("/tables/game.tbl");
    dialog.findChild<QPushButton*>("BrowseTableButton")->click();
    EXPECT_EQ(dialogs.FileDialogsShown.back().first, "OpenImportTableDialog");
    EXPECT_TRUE(dialog.TableButton()->isChecked());
    request = dialog.Request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Baseline, 11);
    EXPECT_EQ(request->Mapping, TImportMapping::Table);
    EXPECT_EQ(request->TableFileName, "/tables/game.tbl");
    dialog.Cp1252Button()->setChecked(true);
    EXPECT_EQ(dialog.Request()->Mapping, TImportMapping::Cp1252);

    // A character that is none is told, and gives no request.
    dialog.RangeButton()->setChecked(true);
    dialog.LastCharEdit()->setText("U+XYZ");
    EXPECT_FALSE(dialog.Request());
    ASSERT_EQ(dialogs.Messages.size(), 1u);
}

} // namespace
} // namespace glyphon
