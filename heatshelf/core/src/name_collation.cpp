/*
 * Orders names with a case-insensitive, non-numeric collator and sorts lists in place by that
 * order.
 */
#include "heatshelf/name_collation.h"

#include <algorithm>

namespace heatshelf {

NameCollation::NameCollation() {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
}

int NameCollation::compare(const QString& a, const QString& b) const {
    const int c = m_collator.compare(a, b);
    if (c != 0) return c;
    // Collator ties fall back to code-unit order: "A" precedes "a".
    return a < b ? -1 : b < a ? 1 : 0;
}

void SortNames(QStringList& names) {
    const NameCollation less;
    std::sort(names.begin(), names.end(), less);
}

}  // namespace heatshelf
