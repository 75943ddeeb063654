/*
 * Picks an installed CJK family and makes it stand in for Chinese font names the forms ask for; it
 * needs the application object to exist.
 */
#include "HostFont.h"

#include <QApplication>
#include <QFontDatabase>

// The order of the wanted list decides, not that of families.
QString ChooseCjkFamily(const QStringList& families)
{
    for (const char* wanted : {"Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei",
             "AR PL UMing CN", "Droid Sans Fallback"})
        if (families.contains(QLatin1String(wanted)))
            return QString::fromLatin1(wanted);
    return {};
}

void UseCjkFont()
{
    const QStringList families = QFontDatabase::families();
    const QString family = ChooseCjkFamily(families);
    if (family.isEmpty())
        return;
    // The forms ask for the workstation's own Chinese faces by name: those come from what is here.
    const QString serif
        = families.contains(QStringLiteral("Noto Serif CJK SC")) ? QStringLiteral("Noto Serif CJK SC") : family;
    // With both Noto families installed, "宋体" tries the serif one first and "黑体" the sans one.
    // With only "WenQuanYi Zen Hei" both names end at that family.
    for (const char* name : {"宋体", "SimSun", "新宋体", "NSimSun", "仿宋", "FangSong", "楷体", "KaiTi"})
        QFont::insertSubstitutions(QString::fromUtf8(name), {serif, family});
    for (const char* name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), {family, serif});
    QFont font(family);
    font.setPointSize(10);
    QApplication::setFont(font);
}
