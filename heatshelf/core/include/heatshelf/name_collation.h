// The one order in which the browser lists file and folder names (the
// folder tree, the grid, the walk through a folder, the Open dialog): the
// collation of the user's language (pinyin for Chinese, Chinese before
// Latin in a Chinese session), ignoring case; names it ranks alike go by
// their characters, so the order is total.
#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

namespace heatshelf {

class NameCollation {
public:
    NameCollation();
    int compare(const QString& a, const QString& b) const;
    bool operator()(const QString& a, const QString& b) const { return compare(a, b) < 0; }

private:
    QCollator m_collator;
};

// Sorts names in place in that order.
void SortNames(QStringList& names);

}  // namespace heatshelf
