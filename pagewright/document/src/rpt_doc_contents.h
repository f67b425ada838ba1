// What a read of the Contents archive collects before the document takes it.
#pragma once

#include "document/draw_obj.h"
#include "document/rpt_doc.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

struct CDI_RptDoc::Contents {
    std::uint32_t pages = 1;
    float version = kProgVersion;
    COLORREF back = 0xFFFFFF;
    QSize size;
    std::uint32_t locked = 0;
    std::uint32_t showNumbers = 1;
    std::vector<std::unique_ptr<CDrawObj>> objects;
    std::vector<PageTitleRecord> records;
};
