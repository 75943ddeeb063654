#pragma once
// SQL text as a type of its own. It is made only from string literals (u"select …"_sql), from other SQL
// texts (joined, or a line added on a condition) and from names the program chooses from a fixed list, so
// a value typed, scanned or read from a card can never become part of a statement: values are parameters.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>

class Sql
{
public:
    // What a "…"_sql literal is before it becomes Sql. The literal operator is consteval, so it only
    // takes text the compiler can see: calling it by name on a runtime string does not compile.
    class Literal
    {
    public:
        consteval Literal(const char16_t* text, std::size_t length)
            : utf16_(text)
            , length_(length)
        { }
        consteval Literal(const char* text, std::size_t length)
            : utf8_(text)
            , length_(length)
        { }

    private:
        friend class Sql;
        const char16_t* utf16_ = nullptr;
        const char* utf8_ = nullptr;
        std::size_t length_ = 0;
    };

    // The few places where text kept in the hospital database's own configuration, or handed in by an
    // outside library, becomes SQL. Only the classes named here can make the key.
    class ConfigurationKey
    {
        ConfigurationKey() = default;
        friend class TPrintTemplate; // report templates: SQL written by the site's administrators
        friend struct TemplateParameterListSql; // a template parameter's list, from the template tables
        friend struct InputMethodSql; // table and column names of the input-method tables
        friend struct OutsideLibrarySql; // statements an outside library runs in the module's session
        friend struct DispensingConditionSql; // a condition set's filter, built by SF_YF_BYTJMX from its lines
        friend struct ConfiguredSqlForTests; // tests that stand for the configuration tables
    };

    Sql() = default;
    Sql(Literal literal)
        : text_(literal.utf16_ ? QString::fromUtf16(literal.utf16_, qsizetype(literal.length_))
                               : QString::fromUtf8(literal.utf8_, qsizetype(literal.length_)))
    { }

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
    static Sql Identifier(const QString& name, const QList<Sql>& allowed);
    // A name the program did not choose from a list (a grid's field, a test database): only a plain name
    // (letters, digits, '_', '$', '#'; "alias.name" at most), which cannot change what a statement does.
    // Throws DbError otherwise.
    static Sql PlainName(const QString& name);
    static Sql FromConfiguration(const QString& text, ConfigurationKey);

    const QString& Text() const { return text_; }
    bool IsEmpty() const { return text_.trimmed().isEmpty(); }

private:
    explicit Sql(QString text)
        : text_(std::move(text))
    { }

    QString text_;
};

inline Sql operator+(const Sql& left, const Sql& right)
{
    Sql joined = left;
    joined += right;
    return joined;
}

consteval Sql::Literal operator""_sql(const char16_t* text, std::size_t length)
{
    return Sql::Literal(text, length);
}

consteval Sql::Literal operator""_sql(const char* text, std::size_t length)
{
    return Sql::Literal(text, length);
}
