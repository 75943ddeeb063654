#pragma once
// SQL text as a type of its own. It is made only from string literals (u"select …"_sql), from other SQL
// texts (joined, or a line added on a condition) and from names the program chooses from a fixed list, so
// a value typed, scanned or read from a card can never become part of a statement: values are parameters.

#include <QString>
#include <QStringList>
#include <cstddef>

class Sql;
Sql operator""_sql(const char16_t* text, std::size_t length);
Sql operator""_sql(const char* text, std::size_t length);

class Sql
{
public:
    Sql() = default;

    Sql operator+(const Sql& other) const { return Sql(QString(text_ + other.text_)); }
    Sql& operator+=(const Sql& other)
    {
        text_ += other.text_;
        return *this;
    }
    bool operator==(const Sql& other) const = default;

    // The parts with the separator between them (" and ", ",\n" …).
    static Sql Join(const QList<Sql>& parts, const Sql& separator);
    // A name the program itself chose (a column, a table): it must be one of `allowed`, matched without
    // regard to case; the entry of `allowed` is used. Throws DbError otherwise.
    static Sql Identifier(const QString& name, const QStringList& allowed);
    // Statements kept in the hospital database's own configuration (report templates, input-method
    // tables), written by the site's administrators: the one way such text becomes SQL.
    static Sql FromConfiguration(const QString& text);

    const QString& Text() const { return text_; }
    bool IsEmpty() const { return text_.trimmed().isEmpty(); }

private:
    explicit Sql(QString text)
        : text_(std::move(text))
    { }
    friend Sql operator""_sql(const char16_t* text, std::size_t length);
    friend Sql operator""_sql(const char* text, std::size_t length);

    QString text_;
};

inline Sql operator""_sql(const char16_t* text, std::size_t length)
{
    return Sql(QString::fromUtf16(text, qsizetype(length)));
}

inline Sql operator""_sql(const char* text, std::size_t length)
{
    return Sql(QString::fromUtf8(text, qsizetype(length)));
}
