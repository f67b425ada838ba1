/*
 * Writes an .xlsx workbook through libxlsxwriter, whose functions are resolved from the shared
 * library on first use. The workbook is built in the scratch file of a ReplacingFile, and only
 * Commit closes it and lets that file replace the destination. Sheets are addressed by the 0-based
 * order in which AddSheet created them; rows and columns are 1-based and shifted to the library's
 * 0-based cells. Write calls do not return errors: Impl keeps the first library error and Commit
 * reports it.
 */
#include "irimage/workbook_file.h"

#include "platform/lazy_library.h"
#include "platform/file_names.h"
#include "platform/replacing_file.h"

#include <xlsxwriter.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// libxlsxwriter, opened on the first spreadsheet export.
struct XlsxCalls {
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::worksheet_merge_range) worksheet_merge_range = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    // Read by the WorkbookFile constructor before any call is used; non-empty makes every workbook
    // stay closed.
    QString error; // why the library cannot be used; empty when it can
};

const XlsxCalls& Xlsx()
{
    // The && chain stops at the first name that cannot be resolved, so later pointers stay null.
    return platform::LibraryCalls<XlsxCalls>(XLSXWRITER_SONAME, [](platform::LazyLibrary& lib, XlsxCalls& calls) {
        return lib.resolve(calls.format_set_num_format, "format_set_num_format") &&
               lib.resolve(calls.lxw_strerror, "lxw_strerror") &&
               lib.resolve(calls.workbook_add_format, "workbook_add_format") &&
               lib.resolve(calls.workbook_add_worksheet, "workbook_add_worksheet") &&
               lib.resolve(calls.workbook_close, "workbook_close") &&
               lib.resolve(calls.workbook_new, "workbook_new") &&
               lib.resolve(calls.worksheet_merge_range, "worksheet_merge_range") &&
               lib.resolve(calls.worksheet_write_number, "worksheet_write_number") &&
               lib.resolve(calls.worksheet_write_string, "worksheet_write_string");
    });
}

} // namespace

struct WorkbookFile::Impl {
    std::unique_ptr<platform::ReplacingFile> file;
    lxw_workbook* book = nullptr;
    std::vector<lxw_worksheet*> sheets;
    // Keyed by number-format text, so each distinct format is added to the workbook once and
    // shared by all cells using it.
    std::map<std::string, lxw_format*> formats;
    // Holds the first error only; later failures are dropped by Check so Commit reports the
    // original cause.
    lxw_error error = LXW_NO_ERROR;
    QString errorText;
    bool renameFailed = false;

    void Check(lxw_error e)
    {
        if (error == LXW_NO_ERROR)
            error = e;
    }
    // An index for a sheet that was never added yields null, and callers then skip the write.
    lxw_worksheet* Sheet(int s) const
    {
        return s >= 0 && std::size_t(s) < sheets.size() ? sheets[std::size_t(s)] : nullptr;
    }
};

// Each failure path leaves book null, so IsOpen is false and Error holds the text. The library is
// checked before the destination is touched, and the workbook is created on the scratch path.
WorkbookFile::WorkbookFile(const QString& destination) : d(std::make_unique<Impl>())
{
    if (!Xlsx().error.isEmpty()) {
        d->errorText = Xlsx().error;
        return;
    }
    d->file = std::make_unique<platform::ReplacingFile>(destination);
    if (!d->file->isOpen()) {
        d->errorText = d->file->errorString();
        return;
    }
    d->book = Xlsx().workbook_new(platform::EncodeFileName(d->file->scratchPath()).constData());
    if (d->book == nullptr)
        d->errorText = QString::fromUtf8(Xlsx().lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
}

WorkbookFile::~WorkbookFile()
{
    // An unfinished workbook is written to the scratch file, which goes.
    if (d->book != nullptr)
        Xlsx().workbook_close(d->book);
}

bool WorkbookFile::IsOpen() const { return d->book != nullptr; }

bool WorkbookFile::AddSheet(const QString& name)
{
    if (d->book == nullptr)
        return false;
    lxw_worksheet* sheet = Xlsx().workbook_add_worksheet(d->book, name.toUtf8().constData());
    if (sheet == nullptr) {
        d->Check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        return false;
    }
    d->sheets.push_back(sheet);
    return true;
}

void WorkbookFile::Put(int sheet, int row, int column, const QString& text)
{
    Put(sheet, row, column, text.toUtf8().constData());
}

void WorkbookFile::Put(int sheet, int row, int column, const char* text)
{
    // Row 1, column 1 is cell A1, written as library row 0, column 0.
    if (lxw_worksheet* s = d->Sheet(sheet))
        d->Check(Xlsx().worksheet_write_string(s, lxw_row_t(row - 1), lxw_col_t(column - 1), text, nullptr));
}

void WorkbookFile::PutNumber(int sheet, int row, int column, double value, const char* format)
{
    lxw_worksheet* s = d->Sheet(sheet);
    if (s == nullptr)
        return;
    lxw_format* f = nullptr;
    // A null or empty format writes the number with the default format.
    if (format != nullptr && *format != 0) {
        // operator[] inserts a null entry on first use; if workbook_add_format fails the entry
        // stays null, so the next call tries again and this cell gets no format.
        lxw_format*& cached = d->formats[format];
        if (cached == nullptr) {
            cached = Xlsx().workbook_add_format(d->book);
            if (cached != nullptr)
                Xlsx().format_set_num_format(cached, format);
        }
        f = cached;
    }
    d->Check(Xlsx().worksheet_write_number(s, lxw_row_t(row - 1), lxw_col_t(column - 1), value, f));
}

void WorkbookFile::MergeRow(int sheet, int row, const QString& text)
{
    // The merge spans library columns 0 through 25, that is columns A to Z of one row.
    if (lxw_worksheet* s = d->Sheet(sheet))
        d->Check(Xlsx().worksheet_merge_range(s, lxw_row_t(row - 1), 0, lxw_row_t(row - 1), 25, text.toUtf8().constData(),
                                       nullptr));
}

bool WorkbookFile::Commit()
{
    if (d->book == nullptr)
        return false;
    // book is cleared straight after closing so the destructor does not close it a second time.
    const lxw_error closed = Xlsx().workbook_close(d->book);
    d->book = nullptr;
    d->Check(closed);
    if (d->error != LXW_NO_ERROR) {
        d->errorText = QString::fromUtf8(Xlsx().lxw_strerror(d->error));
        return false;
    }
    // Only a workbook closed without any error replaces the destination. renameFailed tells the
    // caller that the file was written but could not take the destination's place.
    if (!d->file->commit()) {
        d->errorText = d->file->errorString();
        d->renameFailed = d->file->renameFailed();
        return false;
    }
    return true;
}

QString WorkbookFile::Error() const { return d->errorText; }

bool WorkbookFile::RenameFailed() const { return d->renameFailed; }

// "%d" in the pattern becomes n, so "Data %d" with 3 gives "Data 3". An empty pattern gives "Page
// 3".
QString WorkbookSheetName(const QString& pattern, int n)
{
    return pattern.isEmpty() ? QStringLiteral("Page %1").arg(n)
                             : QString(pattern).replace(QLatin1String("%d"), QString::number(n));
}
