/*
 * Watches the pipe of a folder listing from the event loop, and ends by dropping the lister and
 * emitting Changed, also when the listing could not start.
 */
#include "ChooserSubfolders.h"

#include "posix/SubfoldersPipe.h"

#include <QSocketNotifier>
#include <QTimer>

namespace varnholt {

struct ChooserSubfolders::Watch {
    // None when the listing could not be started.
    QSocketNotifier *notifier = nullptr;
};

ChooserSubfolders::ChooserSubfolders(std::filesystem::path folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lister(std::make_unique<SubfoldersApart>(m_folder))
    , m_watch(std::make_unique<Watch>()) {
    if (SubfoldersPipe(*m_lister) < 0) {
        // Queued, so that the maker of this object can connect to Changed before it is emitted.
        QTimer::singleShot(0, this, &ChooserSubfolders::Finish);
        return;
    }
    m_watch->notifier = new QSocketNotifier(SubfoldersPipe(*m_lister), QSocketNotifier::Read, this);
    connect(m_watch->notifier, &QSocketNotifier::activated, this, &ChooserSubfolders::Collect);
}

ChooserSubfolders::~ChooserSubfolders() = default;

void ChooserSubfolders::Finish() {
    if (m_watch->notifier != nullptr) {
        // Stopped before the lister goes, whose pipe it watches; deleteLater lets its own signal
        // lead here.
        m_watch->notifier->setEnabled(false);
        m_watch->notifier->deleteLater();
        m_watch->notifier = nullptr;
    }
    m_lister.reset();
    m_ended = true;
    emit Changed();
}

} // namespace varnholt
