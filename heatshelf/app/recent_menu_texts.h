// The File menu's texts for the recent files: each file's name with as much
// of its folder as tells it from the others of the list.
#pragma once

#include <QString>
#include <QStringList>

namespace heatshelf {

// "&<n> " followed by the file's name under its folder ("&&" for "&"): the
// folder's last part, and more of its parts for files whose texts would
// otherwise be alike; ".../" in front when the folder is not shown whole.
QStringList RecentMenuTexts(const QStringList& paths);

} // namespace heatshelf
