// Converting a large menu between the dialects: the whole text in one pass,
// so a menu near the 32 MB cap converts in seconds, not in hours.
#include "benchsupport.h"
#include "wholedocument/conversion.h"

#include <benchmark/benchmark.h>

namespace {

// A matrix menu of about `elements` elements (folders of 50 items, every
// kind of attribute the conversion changes), as phones' menus hold them.
QString generateMenu(int elements)
{
    QString t;
    t.reserve(qsizetype(elements) * 24);
    t += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<menu:data id=\"0\" xmlns:menu=\"http:://www.s60.com/xml/"
                        "applicationshell/1\" version=\"5.0\">\r\n"
                        "<menu:folder id=\"1\" short_name=\"&qtn_fldr_root_level;\">\r\n");
    int uid = 0x20000000;
    for (int n = 0; n < elements;) {
        t += QStringLiteral("<menu:folder id=\"%1\" icon_file=\"apps.mif\" "
                            "icon_skin_major_id=\"0x101F86E3\" icon_skin_minor_id=\"0x1ead\">\r\n")
                 .arg(n);
        ++n;
        for (int i = 0; i < 49 && n < elements; ++i, ++n) {
            t += QStringLiteral("<menu:application uid=\"0x");
            t += QString::number(uid++, 16);
            t += i % 10 == 0 ? QStringLiteral("\" flags=\"hidden\"/>\r\n")
                             : QStringLiteral("\"/>\r\n");
        }
        t += QStringLiteral("</menu:folder>\r\n");
    }
    t += QStringLiteral("</menu:folder>\r\n</menu:data>\r\n");
    return t;
}

void BM_ConvertToAppshell(benchmark::State &state)
{
    const QString menu = generateMenu(int(state.range(0)));
    for (auto _ : state) {
        auto converted = conversion::convert(menu, MenuDialect::Matrix);
        benchsupport::require(converted);
        benchmark::DoNotOptimize(converted.value().text.size());
    }
    state.counters["MB"] = double(menu.size()) / (1024 * 1024);
}
BENCHMARK(BM_ConvertToAppshell)
    ->Arg(80000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ConvertBackToMatrix(benchmark::State &state)
{
    auto appshell = conversion::convert(generateMenu(int(state.range(0))), MenuDialect::Matrix);
    benchsupport::require(appshell);
    for (auto _ : state) {
        auto converted = conversion::convert(appshell.value().text, MenuDialect::Appshell);
        benchsupport::require(converted);
        benchmark::DoNotOptimize(converted.value().text.size());
    }
}
BENCHMARK(BM_ConvertBackToMatrix)
    ->Arg(80000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
