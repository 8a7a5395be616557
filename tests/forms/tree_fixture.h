/*
 * Common ground for tree tests: a window with a tree filling it, whose events become lines of text
 * that a test compares as a list. SetUp connects the handlers before a node exists, so the log
 * starts with the first event a test causes. The window stays hidden until ShowForm, which a test
 * calls before it asks for row positions or sends mouse events.
 */
#pragma once

#include "forms/form.h"
#include "forms/tree_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

// A shown window holding one tree whose events are written into a log, with nodes named by
// their texts.
class TreeFixture : public ::testing::Test {
public:
    void SetUp() override {
        form = std::make_unique<TForm>();
        form->SetClientSize(300, 300);
        tree = new TTreeView(form.get());
        tree->SetBounds(0, 0, 300, 300);
        tree->OnChange = [this](TObject* sender, TTreeNode* node) {
            EXPECT_EQ(sender, tree);
            log.push_back("change " + Name(node));
        };
        tree->OnExpanded = [this](TObject*, TTreeNode* node) {
            // The suffix records the node's state during the event: still closed when the program
            // opens it, already open when the user did.
            log.push_back("expanded " + Name(node) + (node->Expanded() ? " (was open)" : ""));
        };
        tree->OnCollapsed = [this](TObject*, TTreeNode* node) {
            log.push_back("collapsed " + Name(node) + (node->Expanded() ? "" : " (was closed)"));
        };
    }

    static std::string Name(const TTreeNode* node) { return node ? node->Text() : "none"; }

    TTreeNode* Add(TTreeNode* parent, const std::string& text) {
        return tree->AddChild(parent, text, nullptr);
    }

    QTreeWidget* Widget() const { return static_cast<QTreeWidget*>(tree->Widget()); }
    QWidget* Viewport() const { return Widget()->viewport(); }

    // The middle of node's label, in viewport coordinates.
    QPoint RowPoint(const TTreeNode* node) const {
        // The search goes by text and stops at the first match, so a test that uses it needs
        // distinct texts.
        for (QTreeWidgetItemIterator it(Widget()); *it != nullptr; ++it) {
            if ((*it)->text(0).toStdString() == node->Text()) {
                return Widget()->visualItemRect(*it).center();
            }
        }
        ADD_FAILURE() << "no row for " << node->Text();
        return {};
    }

    void ShowForm() {
        form->Show();
        QCoreApplication::processEvents();
    }

    void SendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                   QPoint pos) const {
        QMouseEvent event(type, pos, Viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }

    std::unique_ptr<TForm> form;
    TTreeView* tree = nullptr;
    std::vector<std::string> log;
};
