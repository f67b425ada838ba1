// CViewFileDlg: the open dialog through which the user picks a picture, with
// a preview panel (template 152): the picture under the cursor stretched
// into the preview area, its size ("%d * %d") and the date and time of the
// file. The photo object and the template chooser open it.
//
// The preview follows every change of the current file: a recognised
// picture is shown; a name that is no picture (a folder, an unknown file)
// keeps the previous picture; a recognised file that fails to load shows
// none and keeps the size text. The date and time are the file's creation
// time where the file system keeps it, else its modification time.
//
// The picture is read and decoded off the window's thread
// (skin::PreviewReader): the dialog answers while a slow card is read, and
// the panel shows the file under the cursor when its read is done.
#pragma once

#include "platform/dib_image.h"

#include "skin/preview_reader.h"

#include <QDateTime>
#include <QFileDialog>
#include <QImage>

class QLabel;
class QPushButton;

class CViewFileDlg : public QFileDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 152;
    // Controls of the preview panel.
    static constexpr int kPreview = 181;
    static constexpr int kPlayVoice = 182;
    static constexpr int kDate = 185;
    static constexpr int kTime = 187;
    static constexpr int kSize = 188;

    // open: an open (else a save) dialog; filter in the "text|patterns|...||"
    // form, patterns separated by ';'.
    CViewFileDlg(bool open, const QString& defaultExt, const QString& fileName, const QString& filter,
                 QWidget* parent = nullptr);

    // The chosen file after OK.
    QString GetPathName() const;
    // The name last read from the dialog.
    const QString& GetLastName() const { return m_name; }
    const platform::CDibImage& PreviewPicture() const { return m_picture; }
    // A control of the preview panel by id.
    QWidget* GetDlgItem(int id) const;

    // Refreshes the preview for the file now under the cursor (when its
    // read is done).
    void RefreshPreview(const QString& path);
    // A file's preview is being read.
    bool PreviewPending() const { return m_reader.Pending(); }

private:
    class PreviewArea;
    // What the reader's thread makes of one file.
    struct Read {
        platform::CDibImage picture;
        bool loaded = false;
        QImage image;
        bool readable = false;
        QDateTime when;
    };
    static Read ReadFile(const QString& path);
    void Show(Read& read);

    platform::CDibImage m_picture;
    QImage m_image; // m_picture's, for painting
    QString m_name;
    PreviewArea* m_preview = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_size = nullptr;
    // Last: its thread ends before the rest goes.
    skin::PreviewReader m_reader;
};
