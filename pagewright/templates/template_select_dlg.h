// CTemplateSelectDlg: what a new report starts from: an empty report, the
// new-report entry (the empty template "NewTemp.rpt", which the new-report
// wizard fills), or one of the templates of the program's template folder,
// shown as a page thumbnail drawn from its layout file. "使用向导" runs the
// report wizard on the selection; its answers are applied by template
// conversion once the chooser has closed.
//
// A template's layout file is read on a thread of its own
// (skin::PreviewReader): the chooser answers while a slow folder is read,
// and a layout read for an entry no longer selected is dropped. The pages
// of the thumbnail are drawn from the layout read for the selection.
//
// The dialog paints its own caption (the skin's gloss band, a close button
// with hover and press, a rounded outline) and background.
#pragma once

#include "template_thumbnail.h"

#include "layout_file.h"
#include "layout_rewrite.h"

#include "skin/dialog_base.h"
#include "skin/preview_reader.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QGroupBox;

namespace skin {
class CaptionBar;
}

class CTemplateSelectDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr int kList = 180;
    static constexpr int kUseWizard = 189;
    static constexpr int kNextPage = 190;
    static constexpr int kPreviousPage = 191;
    static constexpr int kFrame = 496;
    static constexpr int kPageText = 498;

    explicit CTemplateSelectDlg(QWidget* parent = nullptr);

    // The result after OK: "" an empty report, else the template.
    QString m_strTemplatePath;
    // The thumbnail's page (from 0); it carries over to the next template.
    int m_nCurPage = 0;

    // The template conversion the wizard leaves for after the chooser.
    struct Conversion {
        QString templatePath;
        QString reportName;
        int mode = 1;
    };
    const std::optional<Conversion>& PendingConversion() const { return m_pendingConversion; }

    QListWidget* List() const { return m_list; }
    skin::CaptionBar* GetCaption() const { return m_caption; }
    // The template folder: the program folder's "template/" (its name in
    // any case).
    QString TemplateFolder() const;
    // The page image and what of it the frame shows.
    const QImage& PageImage() const { return m_page; }
    const ThumbnailPages& Pages() const { return m_pages; }
    bool IsThumbnailShown() const { return m_thumbnailShown; }
    QRect PreviewRect() const;
    // Whether the selection is the new-report entry.
    bool IsNewReportEntry() const;

    // A new selection: its thumbnail, once its layout file is read, and the
    // message when that file is damaged (the wizard is then not offered).
    // The page buttons draw another page of the layout read.
    void OnSelectionChanged();
    bool IsLayoutDamaged() const { return m_layoutDamaged; }
    // The selection's layout file is being read (or written anew).
    bool IsPreviewPending() const { return m_reader.Pending() || !m_rewriting.isEmpty(); }
    void OnNextPage();
    void OnPreviousPage();
    void OnUseWizard();
    // The wizard asks the chooser to close (it was cancelled).
    void OnWizardAbort(int wParam, int lParam);
    // Hides the chooser while the wizard runs (the modal loop goes on).
    void HideForWizard();

protected:
    bool OnInitDialog() override;
    bool DoDataExchange(bool) override { return true; }
    void OnOK() override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // What the reading thread found of a layout file.
    struct LayoutRead {
        std::shared_ptr<const LayoutFile> layout; // null: to be written anew
    };
    // Reads the selection's layout file on the reading thread; rewrite: a
    // missing or out-of-date one is written anew first (once).
    void AskLayout(const QString& templatePath, bool rewrite);
    void ShowLayout(const QString& templatePath, const LayoutRead& read);
    // A missing or out-of-date layout made anew beside the window (the
    // template read on a thread, the file written by m_writer), then shown
    // if its template is still selected.
    void RewriteLayout(const QString& templatePath);
    // Draws the page m_nCurPage of m_layout.
    void DrawLayoutPage();
    // Waits for the selection's layout (the wizard reads it).
    void WaitForLayout();
    void FillList();
    // The template file of the selected entry; empty for the first two.
    QString SelectedTemplate() const;
    void ShowPageControls(bool show);
    QString NewTemplatePath() const;

    QListWidget* m_list = nullptr;
    QPushButton* m_useWizard = nullptr;
    QPushButton* m_nextPage = nullptr;
    QPushButton* m_previousPage = nullptr;
    QLabel* m_pageText = nullptr;
    QGroupBox* m_frame = nullptr;
    skin::CaptionBar* m_caption = nullptr;
    QImage m_page;
    QImage m_preview; // the page as the frame shows it
    ThumbnailPages m_pages;
    bool m_thumbnailShown = false;
    bool m_layoutDamaged = false;
    std::optional<Conversion> m_pendingConversion;
    std::shared_ptr<const LayoutFile> m_layout; // the layout of the selection's thumbnail
    bool m_waitingForLayout = false;            // in WaitForLayout
    // The template whose layout is being made anew for the selection
    // (empty: none); rewrites of templates left go on, unshown.
    QString m_rewriting;
    // Last: gone (their threads ended) before what their results show in.
    skin::PreviewReader m_reader;
    // Writes the layouts made anew: never dropped by a new selection.
    skin::PreviewReader m_writer;
    std::vector<std::unique_ptr<LayoutRewrite>> m_rewrites;
};

// The chooser of File > New: accepted with a path ("" for an empty
// report); not accepted when cancelled or when the wizard ran, whose
// conversion then runs as a queued call, after the caller has returned.
struct TemplateChooserResult {
    bool accepted = false;
    QString path;
};
TemplateChooserResult RunTemplateChooser();
