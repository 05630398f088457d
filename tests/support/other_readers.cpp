/*
 * Runs outside readers for round-trip tests. ParseCsv splits CSV text into rows of cells, and
 * PdfText runs pdftotext and returns what it writes to standard output. LibreOfficeConvert runs
 * soffice headless with its own profile and a reduced environment, and returns an error text that
 * is empty on success.
 */
#include "support/other_readers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace wd::test {

std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // any records that the current line has characters. Text without a final newline therefore
    // still yields its last row, while a trailing newline adds no empty row.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        any = true;
        if (quoted) {
            // Inside quotes a doubled quote gives one quote and skips the second; for example,
            // "a""b" gives the cell a"b.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += text[++i];
            else if (ch == '"')
                quoted = false;
            else
                field += ch;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (ch == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else if (ch != '\r') {
            field += ch;
        }
    }
    if (any) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string LibreOfficeProgram() {
    return QStandardPaths::findExecutable("soffice").toStdString();
}

std::string PdfText(const std::string &pdf, std::string &error) {
    QProcess p;
    // The "-" output argument makes pdftotext write the text to standard output.
    p.start(QStandardPaths::findExecutable("pdftotext"), {QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = "pdftotext failed on " + pdf + ": " + p.readAllStandardError().toStdString();
        return {};
    }
    error.clear();
    return p.readAllStandardOutput().toStdString();
}

std::string LibreOfficeConvert(const std::string &file, const std::string &outDir,
                               const std::string &convertTo, const std::string &inFilter) {
    const QString out = QString::fromStdString(outDir);
    const QString profile = out + "/soffice-profile";
    QDir().mkpath(profile);
    // The environment starts out empty and receives only PATH from the caller, so soffice sees
    // none of the caller's other variables.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", profile);
    env.insert("TMPDIR", profile);
    env.insert("LC_ALL", "C.UTF-8");
    // The svp plugin lets soffice render without a display.
    env.insert("SAL_USE_VCLPLUGIN", "svp");
    QStringList args = {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(),
                        "--headless",
                        "--norestore",
                        "--convert-to",
                        QString::fromStdString(convertTo),
                        "--outdir",
                        out};
    if (!inFilter.empty())
        args << "--infilter=" + QString::fromStdString(inFilter);
    args << QString::fromStdString(file);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(LibreOfficeProgram()), args);
    // On timeout the process is killed and reaped before the error is returned.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return "soffice did not finish in 120 s";
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "soffice failed: " + p.readAllStandardError().toStdString();
    return {};
}

} // namespace wd::test
