/*
 * A text field over Qt's plain text editor that translates line breaks at its border: any kind is
 * taken in, and CR LF is given out. The editor made in the constructor is the control's widget,
 * and the methods reach it through one cast.
 */
#include "forms/memo.h"

#include "forms/dispatch.h"
#include "forms/palette.h"
#include "forms/qt_text.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

// The cast holds because the constructor always hands the base class a MemoEditor.
QPlainTextEdit* Editor(QWidget* widget) {
    return static_cast<QPlainTextEdit*>(widget);
}

// Enter and Esc stay with a memo, as in classic Windows memos: neither reaches the form's
// default or cancel button. (Tab moves the focus on.)
class MemoEditor : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

} // namespace

TMemo::TMemo(TWinControl* parent) : TControl(parent, new MemoEditor) {
    QPlainTextEdit* editor = Editor(Widget());
    editor->setTabChangesFocus(true);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QObject::connect(editor, &QPlainTextEdit::textChanged, Widget(),
                     [this] { Raise(OnChange, this); });
}

void TMemo::SetText(std::string_view text) {
    QString lines = ToQString(text);
    // CR LF must go first: with lone CRs replaced before it, "a\r\nb" would become three lines
    // instead of two.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Editor(Widget())->setPlainText(lines);
}

std::string TMemo::Text() const {
    // The raw text keeps the no-break space that toPlainText() turns into a plain one.
    QString raw = Editor(Widget())->document()->toRawText();
    // A line separator, which Shift+Enter types, breaks a line inside a paragraph, so it counts as
    // a line end too.
    raw.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    std::string text;
    text.reserve(static_cast<std::size_t>(raw.size()));
    // The break goes before each line but the first, so empty text stays empty and an empty last
    // line keeps its break.
    bool first = true;
    for (const QString& line : raw.split(QChar::ParagraphSeparator)) {
        if (!first) {
            text += "\r\n";
        }
        first = false;
        text += FromQString(line);
    }
    return text;
}

void TMemo::SetReadOnly(bool readOnly) {
    QPlainTextEdit* editor = Editor(Widget());
    editor->setReadOnly(readOnly);
    if (readOnly) {
        // After setReadOnly, which sets these flags itself; the keyboard flag keeps selecting by
        // keys possible.
        editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TMemo::SetColor(TColor color) {
    SetBaseColor(Widget(), color);
}

void TMemo::SetScrollBars(TScrollStyle style) {
    Editor(Widget())->setVerticalScrollBarPolicy(style == ssVertical ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
}
