/*
 * Selection and text signals start a rendering under a key or drop it, and the click handler later
 * collects the result with the same key. A file list uses key 0, which is also the default key of
 * the collecting call.
 */
#include "saverkit/DecodeAhead.h"

#include "pictures/RenderAhead.h"
#include "saverkit/PictureBrowser.h"

#include <QItemSelectionModel>
#include <QLineEdit>

namespace Glimmerwick {

DecodeAhead::DecodeAhead(QWidget* owner, const QSize& shown)
    : QObject(owner), m_renderings(std::make_unique<RenderAhead>()), m_shown(shown)
{
}

DecodeAhead::~DecodeAhead() = default;

void DecodeAhead::followSelection(const PictureBrowser& browser)
{
    // The lambda holds a reference to the browser, so the browser must live at least as long as
    // this connection.
    connect(browser.File1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, &browser] {
        if (browser.File1->FileName().isEmpty())
            m_renderings->forget(0);
        else
            m_renderings->renderAhead(0, browser.composedPath(), m_shown);
    });
}

void DecodeAhead::followSlot(int key, QLineEdit* slot)
{
    connect(slot, &QLineEdit::textChanged, this, [this, key](const QString& path) {
        if (path.isEmpty())
            m_renderings->forget(key);
        else
            m_renderings->renderAhead(key, path, m_shown);
    });
}

Result<QImage> DecodeAhead::rendering(const Picture& picture, int key)
{
    return m_renderings->rendering(key, picture, m_shown);
}

} // namespace Glimmerwick
