#include "recent_menu_texts.h"

#include "platform/file_names.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace heatshelf {
namespace {

struct RecentEntry {
    QStringList folders; // the folder's parts, from the root down
    QString name;
    int shown = 0;       // how many of the folder's last parts are shown
    QString text() const
    {
        // The whole path, or ".../" for the folders left out.
        QString text = shown < int(folders.size()) ? QStringLiteral(".../") : QStringLiteral("/");
        for (int i = int(folders.size()) - shown; i < int(folders.size()); ++i)
            text += folders[i] + QLatin1Char('/');
        return text + name;
    }
};

} // namespace

QStringList RecentMenuTexts(const QStringList& paths)
{
    std::vector<RecentEntry> entries;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        RecentEntry e;
        e.folders = file.absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        e.name = file.fileName();
        e.shown = std::min(1, int(e.folders.size()));
        entries.push_back(e);
    }
    // Files whose texts are alike show one more part of their folders, until
    // every text differs or shows its whole path.
    for (bool longer = true; longer;) {
        longer = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            for (size_t j = 0; j < entries.size(); ++j) {
                if (i == j || entries[i].text() != entries[j].text())
                    continue;
                for (RecentEntry* e : {&entries[i], &entries[j]}) {
                    if (e->shown < int(e->folders.size())) {
                        ++e->shown;
                        longer = true;
                    }
                }
            }
        }
    }
    QStringList texts;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A name in foreign bytes shows its characters (platform/file_names.h).
        QString text = platform::ShownFileName(entries[i].text());
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        texts << QStringLiteral("&%1 %2").arg(i + 1).arg(text);
    }
    return texts;
}

} // namespace heatshelf
