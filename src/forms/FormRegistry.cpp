#include "forms/FormRegistry.h"

#include "forms/FormWindow.h"

namespace Glimmerwick {

FormRegistry::FormRegistry(Services services)
    : m_services(services)
{
}

FormRegistry::~FormRegistry()
{
    // Windows go before the registry that their handlers reach.
    for (auto& [name, entry] : m_slots) {
        if (entry.instance)
            entry.instance->destroyWindow();
        entry.instance.reset();
    }
}

void FormRegistry::add(const QString& name, Factory factory)
{
    m_slots[name].factory = std::move(factory);
}

bool FormRegistry::has(const QString& name) const
{
    return m_slots.contains(name);
}

FormRegistry::Slot& FormRegistry::slot(const QString& name)
{
    const auto found = m_slots.find(name);
    if (found == m_slots.end())
        throw RuntimeError(QStringLiteral("The window %1 is not part of this program.").arg(name));
    return found->second;
}

void FormRegistry::start(const QString& name)
{
    m_ended = false;
    show(name);
}

std::shared_ptr<Form> FormRegistry::ensureLoaded(const QString& name)
{
    if (m_ended)
        throw HandlerStopped();
    Slot& entry = slot(name);
    if (entry.instance)
        return entry.instance;
    const std::shared_ptr<Form> instance = entry.factory(*this);
    entry.instance = instance;
    // A Load handler may handle events (a show's step loop), like any other wait.
    const Wait wait(*this);
    try {
        const Frame frame(*this, instance);
        instance->Form_Load();
    } catch (const HandlerStopped&) {
        // The Load's own form went: the Load ends here. With its form still loaded (a form
        // it referred to could not be loaded) the stop goes on up to the handler.
        if (instance->isLoaded()) {
            dropFailedLoad(name, instance);
            throw;
        }
    } catch (...) {
        dropFailedLoad(name, instance);
        throw;
    }
    wait.check();
    return instance->isLoaded() ? instance : nullptr;
}

void FormRegistry::dropFailedLoad(const QString& name, const std::shared_ptr<Form>& instance)
{
    // A Load that raises leaves nothing loaded: whoever referred to the form gets the failure
    // with the half-loaded instance already gone.
    if (slot(name).instance != instance)
        return;
    try {
        unload(name);
    } catch (...) {
        // The Load's failure is the one passed on.
    }
}

void FormRegistry::load(const QString& name)
{
    ensureLoaded(name);
}

void FormRegistry::show(const QString& name)
{
    if (const std::shared_ptr<Form> instance = ensureLoaded(name))
        instance->showWindow();
}

void FormRegistry::hide(const QString& name)
{
    if (const std::shared_ptr<Form> instance = ensureLoaded(name))
        instance->hideWindow();
}

Form& FormRegistry::reference(const QString& name)
{
    const std::shared_ptr<Form> instance = ensureLoaded(name);
    if (!instance)
        throw HandlerStopped();
    return *instance;
}

Form* FormRegistry::loaded(const QString& name) const
{
    const auto found = m_slots.find(name);
    return found == m_slots.end() ? nullptr : found->second.instance.get();
}

bool FormRegistry::isLoaded(const QString& name) const
{
    return loaded(name) != nullptr;
}

bool FormRegistry::isVisible(const QString& name) const
{
    const Form* form = loaded(name);
    return form && form->isVisible();
}

void FormRegistry::unload(const QString& name)
{
    const auto found = m_slots.find(name);
    if (found == m_slots.end() || !found->second.instance || found->second.unloading)
        return;
    Slot& entry = found->second;
    const std::shared_ptr<Form> instance = entry.instance;
    entry.unloading = true;
    struct Finish {
        Slot& entry;
        ~Finish() { entry.unloading = false; }
    } finish{entry};
    // The form goes even if its Unload handler fails; the failure is passed on afterwards.
    std::exception_ptr failure;
    try {
        instance->Form_Unload();
    } catch (...) {
        failure = std::current_exception();
    }
    instance->destroyWindow();
    entry.instance.reset();
    // The window and its controls are gone; the instance object itself goes once none of its
    // handlers runs: a running one holds it, and code outside any (a test calling a handler
    // directly) has until the event loop next runs.
    QMetaObject::invokeMethod(this, [retired = instance] {}, Qt::QueuedConnection);
    endIfNothingLoaded();
    if (failure)
        std::rethrow_exception(failure);
}

void FormRegistry::endIfNothingLoaded()
{
    if (m_ended)
        return;
    for (const auto& [name, entry] : m_slots) {
        if (entry.instance)
            return;
    }
    m_ended = true;
    emit ended();
}

} // namespace Glimmerwick
