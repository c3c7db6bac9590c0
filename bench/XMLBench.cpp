// XML parse and dump of a generated 20 MB document, against python3's xml.etree (expat) and
// libxml2's xmllint doing the same work on the same bytes; the tools run once each, as
// subprocesses timed in the setup, and their times are reported as counters beside ours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngineCore/HighLevel/XML/XMLObject.h"

using namespace Velmora::EngineCore;

namespace {
constexpr size_t kDocumentSize = 20u * 1024 * 1024;

// Nested records with attributes, texts and entity references, as configuration data looks.
std::string MakeDocument() {
    std::string text = "<?xml version=\"1.0\"?>\n<database>\n";
    for (unsigned i = 0; text.size() < kDocumentSize; ++i) {
        text += "  <record id=\"" + std::to_string(i) + "\" kind=\"item &amp; part\">\n";
        text += "    <name>Record number " + std::to_string(i) + "</name>\n";
        text += "    <position x=\"1.5\" y=\"-2.25\" z=\"" + std::to_string(i % 977) + "\"/>\n";
        text += "    <note>a &lt; b &gt; c</note>\n";
        text += "    <tags><tag>alpha</tag><tag>beta</tag></tags>\n  </record>\n";
    }
    return text + "</database>\n";
}

struct Document {
    Document() : sText(MakeDocument()) {
        char folder[] = "/tmp/velmora-xmlbench-XXXXXX";
        sFolder = mkdtemp(folder);
        sPath = sFolder + "/doc.xml";
        FILE* file = fopen(sPath.c_str(), "wb");
        fwrite(sText.data(), 1, sText.size(), file);
        fclose(file);
    }
    ~Document() {
        std::remove(sPath.c_str());
        rmdir(sFolder.c_str());
    }
    // Seconds one run of a shell command takes.
    double Time(const std::string& command) const {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) return 0.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // python3 reporting the seconds of its own parse and dump (its start-up left out).
    double PythonSeconds(bool dump) const {
        const std::string script =
            "import sys,time,xml.etree.ElementTree as E\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "t=time.perf_counter();r=E.fromstring(d)\n" +
            std::string(dump ? "s=E.tostring(r)\n" : "") + "print(time.perf_counter()-t)\n";
        FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" " + sPath).c_str(), "r");
        double seconds = 0.0;
        if (pipe && fscanf(pipe, "%lf", &seconds) != 1) seconds = 0.0;
        if (pipe) pclose(pipe);
        return seconds;
    }

    std::string sText;
    std::string sFolder;
    std::string sPath;
};

const Document& GetDocument() {
    static const Document oDocument;
    return oDocument;
}
}  // namespace

static void BM_XMLParse(benchmark::State& state) {
    const Document& document = GetDocument();
    for (auto _ : state) {
        XMLObject object;
        if (!object.CreateFromString(document.sText.c_str())) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.sText.size()));
    state.counters["python_etree_s"] = document.PythonSeconds(false);
    state.counters["xmllint_s"] = document.Time("xmllint --noout " + document.sPath);
}
BENCHMARK(BM_XMLParse)->Unit(benchmark::kMillisecond);

static void BM_XMLParseAndDump(benchmark::State& state) {
    const Document& document = GetDocument();
    for (auto _ : state) {
        XMLObject object;
        String text;
        if (!object.CreateFromString(document.sText.c_str()) || !object.DumpToString(text))
            state.SkipWithError("parse or dump failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(document.sText.size()));
    state.counters["python_etree_s"] = document.PythonSeconds(true);
    state.counters["xmllint_s"] = document.Time("xmllint " + document.sPath + " > /dev/null");
}
BENCHMARK(BM_XMLParseAndDump)->Unit(benchmark::kMillisecond);
