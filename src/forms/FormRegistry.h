#pragma once

#include "forms/Form.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Glimmerwick {

class ColorChooser;
class MessageBoxes;
class PointerSwitch;

// What the forms use of the desktop, passed in so that tests can answer for the user.
struct Services {
    MessageBoxes& messageBoxes;
    PointerSwitch& pointer;
    ColorChooser& colorChooser;
};

// Every form exists once, under its name: not loaded, loaded and hidden, or loaded and
// visible. Any reference to a form that is not loaded loads it first, running its Load
// handler to the end inside the referring statement; a Load that raises leaves the form not
// loaded, and the failure goes on to the referring statement. The program ends as soon as no
// form is loaded; from then on a reference loads nothing and stops the handler that made it.
//
// The registry keeps the handlers and Load handlers under way (Frame), innermost last. Every
// call that handles events (a pause, a message box, the colour dialog, a reference whose Load
// ran) is a Wait: once the innermost one's own form has been unloaded during the call, it
// throws HandlerStopped, which ends that handler where it began and no other.
class FormRegistry : public QObject {
    Q_OBJECT

public:
    using Factory = std::function<std::shared_ptr<Form>(FormRegistry&)>;

    explicit FormRegistry(Services services);
    ~FormRegistry() override;

    template <class F>
    void add()
    {
        add(QString::fromLatin1(F::Name), [](FormRegistry& forms) { return std::make_shared<F>(forms); });
    }
    void add(const QString& name, Factory factory);
    bool has(const QString& name) const;

    // Loads and shows the start-up form.
    template <class F> void start() { start(QString::fromLatin1(F::Name)); }

    // By name, for tests; the forms reach each other by class, with the calls below.
    void load(const QString& name);
    void show(const QString& name);
    void hide(const QString& name);
    void unload(const QString& name);
    bool isLoaded(const QString& name) const;
    bool isVisible(const QString& name) const;
    // The loaded instance, loading it first if needed.
    Form& reference(const QString& name);
    // The loaded instance, or null; never loads.
    Form* loaded(const QString& name) const;

    template <class F> F& get() { return static_cast<F&>(reference(QString::fromLatin1(F::Name))); }
    template <class F> void load() { load(QString::fromLatin1(F::Name)); }
    template <class F> void show() { show(QString::fromLatin1(F::Name)); }
    template <class F> void hide() { hide(QString::fromLatin1(F::Name)); }
    template <class F> void unload() { unload(QString::fromLatin1(F::Name)); }
    template <class F> bool isLoaded() const { return isLoaded(QString::fromLatin1(F::Name)); }

    bool hasEnded() const { return m_ended; }

    // A wait of the innermost handler under way, made just before a call that handles events.
    // check(), just after it, throws HandlerStopped when that handler's form was loaded at the
    // start and is not any more.
    class Wait {
    public:
        explicit Wait(const FormRegistry& forms)
            : m_form(forms.m_frames.empty() ? nullptr : forms.m_frames.back().get()),
              m_wasLoaded(m_form && m_form->isLoaded())
        {
        }
        void check() const
        {
            if (m_wasLoaded && !m_form->isLoaded())
                throw HandlerStopped();
        }

    private:
        const Form* m_form;
        bool m_wasLoaded;
    };

    // Runs a call that handles events as a Wait of the innermost handler.
    template <class Call>
    void waitFor(Call&& call)
    {
        const Wait wait(*this);
        call();
        wait.check();
    }

    MessageBoxes& messageBoxes() const { return m_services.messageBoxes; }
    PointerSwitch& pointer() const { return m_services.pointer; }
    ColorChooser& colorChooser() const { return m_services.colorChooser; }

signals:
    // No form is loaded any more: the program is over.
    void ended();

private:
    struct Slot {
        Factory factory;
        std::shared_ptr<Form> instance;
        bool unloading = false;
    };

    friend class Form;

    // While it lives, a handler or Load handler of `form` is the innermost one under way;
    // it holds the instance alive.
    class Frame {
    public:
        Frame(FormRegistry& forms, std::shared_ptr<Form> form) : m_frames(forms.m_frames)
        {
            m_frames.push_back(std::move(form));
        }
        ~Frame() { m_frames.pop_back(); }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        std::vector<std::shared_ptr<Form>>& m_frames;
    };

    void start(const QString& name);
    Slot& slot(const QString& name);
    // The loaded instance after loading it if needed; null if its Load handler saw it unloaded.
    std::shared_ptr<Form> ensureLoaded(const QString& name);
    // Unloads an instance whose Load raised, if it is still the loaded one.
    void dropFailedLoad(const QString& name, const std::shared_ptr<Form>& instance);
    void endIfNothingLoaded();

    Services m_services;
    std::map<QString, Slot> m_slots;
    std::vector<std::shared_ptr<Form>> m_frames;
    bool m_ended = false;
};

} // namespace Glimmerwick
