#include "ExportarConsulta.h"

#include "ArchivoLibro.h"
#include "EscritorXlsx.h"
#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Error.h"
#include "data/schema/Esquema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace peln {

namespace {

constexpr int FilaEncabezados = 4;

QString SinPuntoYComa(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(u';'))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

void Vincular(Consulta& q, const ParametrosConsulta& params)
{
    for (const auto& [n, v] : params)
        q.Bind(n, v);
}

// Sheet names may not hold []:*?/\ nor pass 31 characters.
QString NombreHoja(const QString& nombre)
{
    QString n = nombre;
    n.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
    n = n.left(31).trimmed();
    while (n.startsWith(u'\''))
        n.remove(0, 1);
    while (n.endsWith(u'\''))
        n.chop(1);
    return n.isEmpty() ? QStringLiteral("Datos") : n;
}

// Characters of a text: a pair of UTF-16 surrogates is one.
qsizetype Caracteres(const QString& t)
{
    qsizetype n = t.size();
    for (const QChar c : t)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// A text longer than a cell holds (in UTF-16 units, as the spreadsheet counts them) is cut, never
// inside a character, ending with a note that says so and how many characters it had.
Celda TextoEnCelda(const QString& t)
{
    if (t.size() <= MaxTextoCeldaExportada)
        return Celda::DeTexto(t);
    const QString nota = NotaTextoCortado(Caracteres(t));
    qsizetype corte = MaxTextoCeldaExportada - nota.size();
    if (corte > 0 && t[corte - 1].isHighSurrogate())
        --corte;
    return Celda::DeTexto(t.left(corte) + nota);
}

// Dates read from SQLite arrive as ISO text.
Celda CeldaDeResultado(const QVariant& v, QMetaType::Type tipoCampo, std::uint32_t idFecha)
{
    if (v.isNull())
        return {};
    if (tipoCampo == QMetaType::Bool)
        return Celda::DeLogico(v.toBool());
    if (v.typeId() == QMetaType::QString) {
        static const QRegularExpression iso(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
        const QString t = v.toString();
        if (t.size() >= 10 && t.size() <= 23 && iso.match(t).hasMatch()) {
            QDateTime d = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODateWithMs);
            if (!d.isValid())
                d = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
            if (d.isValid())
                return Celda::DeFecha(d, idFecha);
        }
        return TextoEnCelda(t);
    }
    if (v.typeId() == QMetaType::QByteArray)
        return Celda::DeTexto(QStringLiteral("(BLOB)"));
    const Celda c = Celda::DeValor(v);
    return c.tipo == TipoCelda::Fecha ? Celda{TipoCelda::Fecha, idFecha, c.numero, {}} : c;
}

// How a header is compared with the names the statement declares: without quotes (SQLite's
// reader drops them) and without regard to case (PostgreSQL folds unquoted names to lower case).
QString ClaveNombre(QString n)
{
    return n.remove(u'"').toCaseFolded();
}

// The names the statement declares, first found first: its aliases as written, then the declared
// columns of the tables it reads, then (given a connection) every column the database's catalogue
// holds for them, such as one a user added, then every other name in its text.
QHash<QString, QString> NombresDeclarados(const QString& sql, Conexion* con)
{
    QHash<QString, QString> r;
    const auto agregar = [&r](const QString& n) {
        const QString k = ClaveNombre(n);
        if (!k.isEmpty() && !r.contains(k))
            r.insert(k, n);
    };
    const auto sinComillas
        = [](const QString& q) { return q.mid(1, q.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")); };
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+(\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = alias.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(1);
        agregar(n.startsWith(u'"') ? sinComillas(n) : n);
    }
    static const QRegularExpression tabla(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)"), QRegularExpression::CaseInsensitiveOption);
    QStringList leidas;
    for (auto it = tabla.globalMatch(sql); it.hasNext();) {
        leidas << it.next().captured(1);
        if (const Tabla* t = Esquema::Buscar(leidas.last()))
            for (const Columna& c : t->columnas)
                agregar(c.nombre);
    }
    // SQLite's reader drops the quotes inside a name; the catalogue has the name as it was made.
    if (con)
        for (const QString& t : leidas) {
            Consulta q(*con);
            q.Add(con->dialecto().ConsultaColumnas(t));
            q.Open();
            while (q.Next())
                agregar(q.Value(0).toString());
        }
    static const QRegularExpression nombre(QStringLiteral("\"(?:[^\"]|\"\")*\"|[A-Za-z_][A-Za-z0-9_]*"));
    for (auto it = nombre.globalMatch(sql); it.hasNext();) {
        const QString n = it.next().captured(0);
        agregar(n.startsWith(u'"') ? sinComillas(n) : n);
    }
    return r;
}

} // namespace

QString NotaTextoCortado(qsizetype largo)
{
    return QStringLiteral(" [...] (texto cortado: tenía %1 caracteres)").arg(largo);
}

namespace {

QStringList Encabezados(const QStringList& campos, const QHash<QString, QString>& declarados)
{
    QStringList r;
    for (const QString& c : campos)
        r << declarados.value(ClaveNombre(c), c);
    return r;
}

} // namespace

QStringList EncabezadosDeclarados(const QStringList& campos, const QString& sql, Conexion* con)
{
    return Encabezados(campos, NombresDeclarados(sql, con));
}

QString MensajeDemasiadasFilas()
{
    return QStringLiteral("Demasiados Registros para Mostrar (Max. 65535).");
}

qint64 ContarFilasConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params)
{
    // Only program-built statements reach here, so wrapping one is safe.
    Consulta q(con);
    q.Add(QStringLiteral("SELECT COUNT(*) FROM (%1) cuenta").arg(SinPuntoYComa(sql)));
    Vincular(q, params);
    return q.Escalar().toLongLong();
}

QString ExportarConsulta(Conexion& con, const QString& sql, const ParametrosConsulta& params, const QString& nombre,
    const QString& archivo, const QDateTime& fecha)
{
    if (ContarFilasConsulta(con, sql, params) >= MaxFilasExportacion)
        throw ErrorUsuario(MensajeDemasiadasFilas());
    // The catalogue is read before the rows: a server connection streams one result at a time.
    const QHash<QString, QString> declarados = NombresDeclarados(sql, &con);
    Consulta q(con);
    q.Add(sql);
    Vincular(q, params);
    q.Open();
    const QSqlRecord rec = q.Record();
    std::vector<QMetaType::Type> tipos;
    QStringList campos;
    for (int i = 0; i < rec.count(); ++i) {
        tipos.push_back(static_cast<QMetaType::Type>(rec.field(i).metaType().id()));
        campos << rec.fieldName(i);
    }
    const QStringList encabezados = Encabezados(campos, declarados);

    const QString destino = NombreXlsx(archivo);
    EscribirConReemplazo(destino, [&](const QString& temporal) {
        EscritorXlsx w(temporal, true);
        Formato titulo, negrita, fechaFmt;
        titulo.negrita = true;
        titulo.tamFuente = 14;
        negrita.negrita = true;
        fechaFmt.formatoNumero = CodigoLibroFecha();
        fechaFmt.alineacion = Alineacion::Izquierda;
        const int idTitulo = w.RegistrarFormato(titulo), idNegrita = w.RegistrarFormato(negrita);
        const int idFecha = w.RegistrarFormato(fechaFmt);
        Formato fechaDatos, diaDatos;
        fechaDatos.formatoNumero = CodigoLibroFecha();
        diaDatos.formatoNumero = CodigoLibroDia();
        const int idFechaDatos = w.RegistrarFormato(fechaDatos);
        const int idDiaDatos = w.RegistrarFormato(diaDatos);

        w.AgregarHoja(NombreHoja(nombre));
        // Each column as wide as its header and the widest value it shows, so no figure reads "###";
        // the title runs over the empty cells beside it.
        std::vector<double> anchos(std::size_t(rec.count()), AnchoColumnaMinimo);
        const auto ensanchar = [&anchos](int c, const QString& mostrado, bool negrita = false) {
            if (c < int(anchos.size()))
                anchos[std::size_t(c)] = std::max(anchos[std::size_t(c)], AnchoTexto(mostrado, negrita));
        };
        w.Escribir(0, 0, TextoEnCelda(nombre), idTitulo);
        const Celda celdaFecha = Celda::DeFecha(fecha);
        w.Escribir(1, 0, celdaFecha, idFecha);
        ensanchar(0, TextoCelda(celdaFecha, fechaFmt));
        // Row 3 stays empty: the statement is the program's, not the reader's.
        Formato entero, decimal;
        entero.formatoNumero = CodigoLibroNumero(1);
        decimal.formatoNumero = CodigoLibroNumero(0.5);
        const int idEntero = w.RegistrarFormato(entero), idDecimal = w.RegistrarFormato(decimal);
        for (int c = 0; c < rec.count(); ++c) {
            w.Escribir(FilaEncabezados, c, TextoEnCelda(encabezados[c]), idNegrita);
            ensanchar(c, encabezados[c], true);
        }
        const auto formatoDe = [&](int id) -> const Formato& {
            return id == idEntero ? entero : id == idDecimal ? decimal : id == idDiaDatos ? diaDatos : fechaDatos;
        };
        qint64 filas = 0;
        while (q.Next()) {
            // The count may have changed since it was taken; the file never holds more.
            if (++filas >= MaxFilasExportacion)
                throw ErrorUsuario(MensajeDemasiadasFilas());
            const int f = FilaEncabezados + static_cast<int>(filas);
            for (int c = 0; c < rec.count(); ++c) {
                Celda celda = CeldaDeResultado(q.Value(c), tipos[c], static_cast<std::uint32_t>(idFechaDatos));
                int id = 0;
                if (celda.tipo == TipoCelda::Fecha) {
                    // A moment at midnight is a day: written without a time.
                    const bool dia = celda.numero == std::floor(celda.numero);
                    id = dia ? idDiaDatos : idFechaDatos;
                    celda.formato = static_cast<std::uint32_t>(id);
                } else if (celda.tipo == TipoCelda::Numero) {
                    id = CodigoLibroNumero(celda.numero) == entero.formatoNumero ? idEntero : idDecimal;
                    celda.formato = static_cast<std::uint32_t>(id);
                }
                w.Escribir(f, c, celda, id);
                ensanchar(c, celda.tipo == TipoCelda::Texto ? celda.texto : TextoCelda(celda, formatoDe(id)));
            }
        }
        for (int c = 0; c < rec.count(); ++c)
            w.AnchoColumna(c, std::min(anchos[std::size_t(c)], AnchoColumnaMaximo));
        w.Cerrar();
    });
    return destino;
}

} // namespace peln
