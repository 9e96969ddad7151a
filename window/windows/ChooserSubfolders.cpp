#include "ChooserSubfolders.h"

#include <QTimer>

namespace varnholt {

namespace {

// How often the window looks at what the listing thread has read.
constexpr int kCollectMilliseconds = 50;

} // namespace

ChooserSubfolders::ChooserSubfolders(std::filesystem::path folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lister(std::make_unique<SubfoldersApart>(m_folder))
    , m_poll(new QTimer(this)) {
    connect(m_poll, &QTimer::timeout, this, &ChooserSubfolders::Collect);
    m_poll->start(kCollectMilliseconds);
}

void ChooserSubfolders::Finish() {
    m_poll->stop();
    m_lister.reset();
    m_ended = true;
    emit Changed();
}

} // namespace varnholt
