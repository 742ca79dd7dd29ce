#pragma once

#include <QString>
#include <exception>

namespace Glimmerwick {

// A run-time error with the description that an error branch shows to the user.
class RuntimeError : public std::exception {
public:
    explicit RuntimeError(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

} // namespace Glimmerwick
