// The file viewer: the whole text of the selected file, coloured by its rule
// set, every hit marked, with a caret and a selection for copying.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/settings/settings_record.h"
#include "core/viewer/caret_model.h"
#include "core/viewer/scroll_code.h"
#include "core/viewer/viewer_text.h"
#include "gui/viewer/painted_line.h"

namespace search {
class FileResult;
struct SearchHit;
}  // namespace search

namespace viewer {

class FileText;

/// Messages and commands of the viewer.
inline constexpr int WM_VIEWER_SHOW = 1024 + 110;
inline constexpr int WM_SEARCH_FOR_TEXT = 1024 + 125;
inline constexpr int CopyCommand = 1140;
inline constexpr int ChangeFontCommand = 1145;
inline constexpr int ChangeColorCommand = 1146;
inline constexpr int MarkAllCommand = 1147;
inline constexpr int SearchSelectionCommand = 1148;

class CShowText : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CShowText(settings::CQsConfig& config, QWidget* parent = nullptr);

    /// A copy of `text` to show, one character per byte, or nullptr for
    /// none. A text marks the viewer loaded.
    void SetText(const std::string* text);
    /// The viewer's text of a file (not owned; it must stay until the next
    /// SetText or SetFileText), or nullptr for none: a file whose encoding
    /// text::KeepsUtf8Text is shown as UTF-8, and its columns, caret moves
    /// and selections count characters. While its index is pending, the
    /// hit shown anchors the lines around it.
    void SetFileText(FileText* text);
    /// Repaints after the text's line index or comments have come, or the
    /// file has changed under it.
    void TextChanged();
    bool Loaded() const { return loaded_; }

    /// Shows `record` (not owned) with hit `hitNumber` (1-based) current, or
    /// with no hit for -1 (WM_VIEWER_SHOW): drops the selection, puts the
    /// hit's line in the middle of the window and the caret on the hit.
    void ViewerShow(search::FileResult* record, int hitNumber);

    /// Takes the settings' viewer font, measures it and repaints.
    void RefreshViewerFont();
    /// The viewer font is about to change to `font` (WM_VIEWER_FONT).
    void ViewerFontChanged(const settings::LogFont& font);

    void VerticalScroll(int code, std::int64_t position = 0);
    void HorizontalScroll(int code, int position = 0);

    /// Copies the selection to the clipboard as plain text: the bytes as
    /// stored, decoded as Windows-1252 or as UTF-8, line ends kept. A
    /// selection of more than LargeCopyBytes asks first: the clipboard takes
    /// it as text of twice its size, and the window waits while it is made.
    /// One of more than MaxCopyBytes is refused with a message. The text is
    /// made once, from the file read in parts: the clipboard's text is all
    /// the copy holds. When its memory cannot be had, nothing is copied.
    void CopySelection();
    /// Selections above this many bytes are copied only when the user says so.
    static constexpr std::int64_t LargeCopyBytes = std::int64_t{64} << 20;
    /// Selections above this many bytes are not copied: the clipboard needs
    /// their whole text at once, at two bytes a character (512 MiB for these
    /// 256 MiB), for as long as it offers it.
    static constexpr std::int64_t MaxCopyBytes = std::int64_t{256} << 20;
    /// Sets the size above which copying asks; LargeCopyBytes unless set.
    void SetLargeCopyLimit(std::int64_t bytes) { largeCopyLimit_ = bytes; }
    /// Selects the whole text: the anchor at its start, the caret at its
    /// end (line LineCount(), after its last character). Nothing is copied:
    /// a text read as bytes is not read at all, a UTF-8 one only to count
    /// the characters of its last line. A selection made while the line
    /// index was pending is set again when the index comes.
    void MarkAll();
    /// Runs a command of the context menu.
    void RunCommand(int command);

    bool IsSelected(std::int64_t line, std::int64_t column) const;
    /// Moves the caret image to the caret and writes the status panes.
    void PlaceCaret();
    /// Sets the caret from a point of the viewport.
    void PointToCaret(QPoint point);

    /// Writes status pane 1 or 2 of the result window.
    void SetStatusWriter(std::function<void(int pane, const QString& text)> writer) {
        statusWriter_ = std::move(writer);
    }

    // The state, for the result window and the tests.
    const search::FileResult* ShownResult() const { return fileResult_; }
    int CurrentHit() const { return currentHit_; }
    std::int64_t TopLine() const { return topLine_; }
    std::int64_t VisibleLines() const { return visibleLines_; }
    std::int64_t LineCount() const;
    TextPosition Caret() const { return caretState_.caret; }
    TextPosition Anchor() const { return caretState_.anchor; }
    bool HasSelection() const { return caretState_.hasSelection; }
    bool Selecting() const { return caretState_.selecting; }
    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    int PastEndWidth() const { return pastEndWidth_; }
    int ScrollX() const { return scrollX_; }
    int ScrollRangeX() const { return scrollRangeX_; }
    int WidestLine() const { return widestLine_; }
    /// The caret image's top-left corner in the viewport.
    QPoint CaretPoint() const { return caretPoint_; }
    /// Lines whose text the last paint drew.
    long long PaintedLines() const { return paintedLines_; }
    QMenu* OpenMenu() const { return menu_; }

signals:
    /// A new search for `text` (WM_SEARCH_FOR_TEXT): for the main form.
    void searchForText(const QString& text);
    /// Change Color was chosen: the window opens the options at the viewer's colours.
    void changeColorRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Selects the word under the pointer; elsewhere it acts as a click.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void takeFont(const QFont& font);
    void updateScrollBars();
    void updateScrollRangeX(int width);
    void setVerticalBar();
    void setHorizontalBar();
    /// The line as displayed.
    PaintedLine displayLine(std::int64_t line) const;
    /// Displayed bytes as a line of characters of the text's kind.
    PaintedLine paintedLine(std::string bytes) const;
    /// Text bytes as text of the clipboard, the menu or a search.
    QString decode(std::string_view bytes) const;
    /// The column of `hit` on the line that begins at text offset `start`;
    /// `lineBytes`, when given, holds that whole line.
    std::int64_t hitColumn(const search::SearchHit& hit, std::int64_t start,
                           const std::string* lineBytes = nullptr) const;
    /// The text offset of a hit's first byte.
    std::int64_t hitOffset(const search::SearchHit& hit) const;
    /// While the index is pending: the line of `hit` becomes the anchor.
    void anchorAt(const search::SearchHit& hit);
    /// The columns of a line (bytes or characters), without its line end.
    std::int64_t lineLength(std::int64_t line) const;
    /// The length of the line that begins at offset `start`.
    std::int64_t lengthAt(std::int64_t start) const;
    /// The width of the first `columns` characters of a line.
    int textWidth(std::int64_t line, std::int64_t columns) const;
    bool focusedLook() const;
    void repaintAll();
    /// The view as the caret model sees it.
    ViewPlace viewPlace() const;
    /// The whole text selected, as MarkAll sets it.
    CaretState wholeTextSelected() const;
    /// Scrolls sideways, if need be, so that the columns [first, last) of
    /// `line` are in view: the mark in the middle of the window, or its
    /// start at the window's left edge when it is wider.
    void showColumns(std::int64_t line, std::int64_t first, std::int64_t last);
    void changeFont();

    settings::CQsConfig& config_;
    search::FileResult* fileResult_ = nullptr;
    /// The text shown, or nullptr.
    FileText* fileText_ = nullptr;
    /// The copy that SetText makes.
    std::unique_ptr<FileText> ownText_;
    /// Columns count UTF-8 characters.
    bool characters_ = false;
    bool loaded_ = false;
    std::int64_t largeCopyLimit_ = LargeCopyBytes;
    int currentHit_ = -1;
    QFont font_;
    int charWidth_ = 1;
    int lineHeight_ = 1;
    int pastEndWidth_ = 2;
    std::int64_t visibleLines_ = 0;
    std::int64_t topLine_ = 0;
    int pageWidth_ = 0;
    int scrollX_ = 0;
    int scrollRangeX_ = 0;
    int widestLine_ = 0;
    CaretState caretState_;
    /// What MarkAll set, while the selection is still that.
    std::optional<CaretState> markedAll_;
    bool settingBars_ = false;
    bool capturing_ = false;
    bool rangeUpdateQueued_ = false;
    /// The start of the text's last line once known (-1 before): its end is
    /// the text's, without a search for a line feed.
    mutable std::int64_t lastLineStart_ = -1;
    mutable std::int64_t longLineStart_ = -1;
    mutable std::int64_t longLineLength_ = 0;
    mutable std::int64_t longLineColumns_ = 0;
    mutable CharacterStops longLineStops_;  ///< of the long line, when columns are characters
    QPoint caretPoint_;
    long long paintedLines_ = 0;
    std::function<void(int, const QString&)> statusWriter_;
    QPointer<QMenu> menu_;
};

}  // namespace viewer
