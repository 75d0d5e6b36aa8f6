#pragma once

// The Select window's floor: the same window as a bare Qt program would
// build it: a line edit, a list view over a QStringListModel filled from
// readdir + fnmatch + a sort, two push buttons, in the same places, fonts
// and flags, the list read before the window shows. No shell, no icon, no
// recipe store, no worker thread.
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>

class BareSelectWindow : public QWidget {
public:
    explicit BareSelectWindow(const std::string& directory)
        : QWidget(nullptr,
                  Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint),
          text_(this),
          list_(this),
          select_(QStringLiteral("Select"), this),
          close_(QStringLiteral("Close"), this)
    {
        setWindowTitle(QStringLiteral("Select A Recipe"));
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
        // The window's pixels at 96 DPI.
        setGeometry(162, 151, 399, 388);
        setFixedSize(399, 388);
        text_.setGeometry(8, 8, 281, 26);
        list_.setGeometry(8, 40, 281, 328);
        select_.setGeometry(304, 8, 89, 65);
        close_.setGeometry(304, 80, 89, 65);
        text_.setFont(Bold(QStringLiteral("Courier New")));
        list_.setFont(Bold(QStringLiteral("Courier New")));
        select_.setFont(Bold(QStringLiteral("MS Sans Serif")));
        close_.setFont(Bold(QStringLiteral("MS Sans Serif")));
        list_.setObjectName(QStringLiteral("BareList"));
        list_.setUniformItemSizes(true);
        list_.setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_.setSelectionMode(QAbstractItemView::SingleSelection);
        list_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

        std::vector<std::string> names;
        if (DIR* stream = ::opendir(directory.c_str())) {
            while (const dirent* entry = ::readdir(stream))
                if (entry->d_type == DT_REG && ::fnmatch("*.des", entry->d_name, 0) == 0)
                    names.emplace_back(entry->d_name);
            ::closedir(stream);
        }
        std::sort(names.begin(), names.end());
        QStringList texts;
        texts.reserve(qsizetype(names.size()));
        for (const std::string& name : names)
            texts.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
        model_.setStringList(texts);
        list_.setModel(&model_);
        text_.setFocus();
    }

private:
    static QFont Bold(const QString& family)
    {
        QFont font(family);
        font.setPointSizeF(12);
        font.setBold(true);
        return font;
    }

    QStringListModel model_;
    QLineEdit text_;
    QListView list_;
    QPushButton select_;
    QPushButton close_;
};
