/*
 * Looks at a folder's listing from a repeating timer until Finish stops the timer, lets the
 * listing go and emits Changed.
 */
#include "ChooserSubfolders.h"

#include <QTimer>

namespace varnholt {

namespace {

// How often the window looks at what the listing thread has read.
constexpr int kCollectMilliseconds = 50;

} // namespace

struct ChooserSubfolders::Watch {
    QTimer *poll = nullptr;
};

ChooserSubfolders::ChooserSubfolders(std::filesystem::path folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lister(std::make_unique<SubfoldersApart>(m_folder))
    , m_watch(std::make_unique<Watch>(Watch{new QTimer(this)})) {
    connect(m_watch->poll, &QTimer::timeout, this, &ChooserSubfolders::Collect);
    m_watch->poll->start(kCollectMilliseconds);
}

ChooserSubfolders::~ChooserSubfolders() = default;

// The end is marked before Changed goes out, so a slot called directly from it already finds the
// listing ended.
void ChooserSubfolders::Finish() {
    m_watch->poll->stop();
    m_lister.reset();
    m_ended = true;
    emit Changed();
}

} // namespace varnholt
