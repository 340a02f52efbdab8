#pragma once
// Small layout helpers, so that each window declares its controls and its layout and no
// helper code of its own: a page with a label column, labelled rows, plain edits and memos,
// compact page tabs.
#include <QGridLayout>
#include <QStringList>
#include <initializer_list>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace fw {

// Moves a window to the centre of its screen (its owner's, else the one it is on, else the
// primary one), wholly on it (windowplace.h).
void centreOnScreen(QWidget* window);

// A label aligned left and centred vertically.
QLabel* label(const QString& text, QWidget* parent, const QString& name = {});
// A one-line edit named `name` (and an optional fixed width).
QLineEdit* lineEdit(const QString& name, QWidget* parent, int width = 0);
// A multi-line box: Tab moves on, Enter starts a new line, words wrap; fixed size.
QPlainTextEdit* memo(const QString& name, QWidget* parent, QSize size, bool verticalScrollBar = false);
// Sets the usual behaviour of a multi-line box (also for data-bound memos).
void setupMemo(QPlainTextEdit* m, QSize size, bool verticalScrollBar = false);

// The width of a label column holding the given texts in the page's font.
int labelColumnWidth(const QWidget* page, const QStringList& labels);
// A page laid out as a label column and a control column; `labels` are the texts the
// label column must hold (the widest decides its width, shared by pages given the same list).
QGridLayout* pageGrid(QWidget* page, const QStringList& labels = {});
// One row: the label (buddy of the control) and the control, left-aligned; a multi-line
// control puts its label at its top.
QLabel* addRow(QGridLayout* grid, int row, const QString& text, QWidget* control, bool multiLine = false);

// A label above its control, as one widget for a row of such pairs (the label is the buddy).
QWidget* labelAbove(const QString& text, QWidget* control, QWidget* parent, bool bold = false);

// The column of a window's panels and frames, edge to edge.
QVBoxLayout* columnLayout(QWidget* window);
// A strip along the top or bottom of a window: a frame of fixed height named `name`, with the
// row layout its controls go into.
QHBoxLayout* panel(QFrame*& frame, QWidget* parent, const QString& name, int height, const QMargins& margins);

// A push button of the lists' button panels: fixed size, 32 high, bold unless told, never the
// default button by itself.
QPushButton* button(const QString& text, const QString& name, int width, QWidget* parent, bool bold = true);

// The Tab key's order: the controls in the order given, after `first` (the page control).
void tabOrder(QWidget* first, std::initializer_list<QWidget*> controls);

// Page tabs with less room beside their captions, for dialogs whose tabs share the top
// edge with other controls.
void compactTabs(QTabWidget* tabs);

} // namespace fw
