#include "ChooserSubfolders.h"

#include <QSocketNotifier>
#include <QTimer>

namespace varnholt {

ChooserSubfolders::ChooserSubfolders(std::filesystem::path folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lister(std::make_unique<SubfoldersApart>(m_folder)) {
    if (m_lister->Descriptor() < 0) {
        QTimer::singleShot(0, this, &ChooserSubfolders::Finish);
        return;
    }
    m_notifier = new QSocketNotifier(m_lister->Descriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChooserSubfolders::Collect);
}

void ChooserSubfolders::Finish() {
    if (m_notifier != nullptr) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    m_lister.reset();
    m_ended = true;
    emit Changed();
}

} // namespace varnholt
