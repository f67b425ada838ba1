// Thrown while a report's contents are written when an object cannot
// produce what it must store (a listed camera file that can no longer be
// read): the save fails with the text, naming the cause, and the file on
// disk stays as it was.
#pragma once

#include <QString>

#include <stdexcept>

class UnsavableContent : public std::runtime_error {
public:
    explicit UnsavableContent(QString text) : std::runtime_error("unsavable content"), m_text(std::move(text)) {}
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};
