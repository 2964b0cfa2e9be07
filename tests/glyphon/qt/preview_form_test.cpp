#include "glyphon/qt/preview_form.h"
#include "tests/glyphon/core/editor_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace glyphon {
namespace {

// The preview window before and after a font is loaded.
TEST(PreviewFormTest, SaysThereIsNothingToPreviewBeforeAFontIsLoaded)
{
    test::TTempDir dir;
    test::WriteFont(dir.File("font.fnt"), 128, 8,
                    [](int, fontdata::TCharRecord& rec) { rec.Width = 3; });
    test::TEditorFixture f;
    TPreviewForm form(f.Editor, f.Dialogs, [](const std::function<void()>& handler) { handler(); });
    form.show();
    form.TextEdit()->setPlainText("ab");
    EXPECT_EQ(form.StatusLabel()->text(), "No font loaded: nothing to preview.");
    EXPECT_TRUE(form.Layout().Lines.empty());

    // The map of a font written without one is all zero: a and b are glyph 0.
    f.Editor.LoadFont(dir.File("font.fnt"));
    form.Refresh();
    ASSERT_EQ(form.Layout().Lines.size(), 1u);
    EXPECT_EQ(form.View()->LineText(0), "6 px");
    EXPECT_EQ(form.StatusLabel()->text(), "Every character has a glyph.");
}

} // namespace
} // namespace glyphon
