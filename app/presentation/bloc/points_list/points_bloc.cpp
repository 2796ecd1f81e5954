/*
 * Turns LoadPointsEvent into points list states by awaiting the points use case; add ignores every
 * other event kind.
 */
#include "presentation/bloc/points_list/points_bloc.h"

#include "domain/usecases/points_usecase.h"
#include "presentation/bloc/point/point_rules.h"

namespace moxil {

PointsBloc::PointsBloc(std::shared_ptr<PointsUsecase> usecase, QObject *parent)
    : Bloc(PointsInitial {}, parent)
    , m_usecase(std::move(usecase))
{
}

PointsBloc::~PointsBloc() = default;

void PointsBloc::add(Event event)
{
    if (auto *load = std::get_if<LoadPointsEvent>(&event))
        run(_onLoadPoints(std::move(*load)));
}

QCoro::Task<void> PointsBloc::_onLoadPoints(LoadPointsEvent event)
{
    QPointer<PointsBloc> alive(this);
    // Each load takes a new number. After the await, a result is emitted only if the holder still
    // exists and no later load has started, so a slow earlier reply cannot overwrite a later one.
    const std::uint64_t generation = ++m_generation;
    emitState(PointsLoading {});
    if (!m_usecase) {
        emitState(PointsError { QStringLiteral("The points service is not available") });
        co_return;
    }
    try {
        QList<Point> points = co_await m_usecase->getPointsByChatId(event.chatId);
        if (!alive || generation != m_generation)
            co_return;
        emitState(PointsLoaded { std::move(points) });
    } catch (const std::exception &error) {
        if (!alive || generation != m_generation)
            co_return;
        emitState(PointsError { pointrules::failureText(error) });
    }
}

} // namespace moxil
