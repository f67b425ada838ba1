/*
 * Holds one program-wide DocumentDialogs, made on first use, which SetDocumentDialogs replaces and
 * GetDocumentDialogs reads.
 */
#include "document/document_dialogs.h"

namespace {

DocumentDialogs& Registered()
{
    static DocumentDialogs dialogs;
    return dialogs;
}

} // namespace

void SetDocumentDialogs(DocumentDialogs dialogs) { Registered() = std::move(dialogs); }

const DocumentDialogs& GetDocumentDialogs() { return Registered(); }
