// The row normaliser: every wizard row passes here before it is posted.

#include "data/Conexion.h"
#include "data/Consulta.h"
#include "data/Regional.h"
#include "data/TextoNumero.h"
#include "data/schema/Esquema.h"
#include "import/ReglasImportacion.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace peln::importar {

namespace {

// Codes the coordinate checks write into CodCentral; the temporary codes skip them.
constexpr int kCoordXLarga = -10199;
constexpr int kCoordYLarga = -10198;
constexpr int kCoordXInvalida = -10099;
constexpr int kCoordYInvalida = -10098;

bool esCodigoError(int c)
{
    return c == kCoordXLarga || c == kCoordYLarga || c == kCoordXInvalida || c == kCoordYInvalida;
}

bool esCodigoError(const QString& v)
{
    if (v.isEmpty())
        return false;
    bool ok = false;
    const int c = v.toInt(&ok);
    return ok && esCodigoError(c);
}

// Column names read as numbers, a vocabulary across every format.
const QSet<QString>& columnasNumericas()
{
    static const QSet<QString> s = {"CALIBRE", "VALORBUCLE", "DISTANCIA", "CAPACIDAD", "CAPACIDADSECUNDARIA",
        "IDOPERADOR", "IDPROVEEDOR", "LINEASENEQUIPO", "LINEASALAMBRICA", "TIEMPOLLAMADA", "LINEASINALAMBRICA",
        "ABONSERVICIO", "ABONALAMRESIDENCIAL", "ABONALAMNORESIDENCIAL", "ABONINALAMRESIDENCIAL",
        "ABONINALAMNORESIDENCIAL", "TRAFICOABONRESIDENCIAL", "TRAFICOABONNORESIDENCIAL", "TRAFICOTOTALABONADO",
        "PORCTRAFICOLOCAL", "PORCTRAFICOOTRASREDES", "PORCTRAFICOCENTRALESLOCALES", "PORCTRAFICOCENTRALSUPERIOR",
        "TIPOLLAMADA", "PORCABONRESIDENCIAL", "PORCABONNORESIDENCIAL", "CANFACTURAMES", "CANREGISTROHORA",
        "COSTOPROCDATOSHORA", "COSTOIMPRESIONHOJA", "COSTOENTREGAHOJA", "DIASFONDEO", "COSTOCARTOGRAFIA",
        "COSTOINVENTARIORED", "COSTOCONVERSION", "COSTOSOFTWARE", "COSTOINTERFACES", "CANTFACTURASMES",
        "CANTREGISTROSFACTURA", "CANTREGISTROSHORA", "COSTOATENCIONCLIENTE", "COSTOSISTFACTURACION",
        "COSTOSISTGEOGRAFICO", "COSTOGESTIONSS7", "COSTOGESTIONACCESO", "COSTORECLAMOSDANOS", "COSTOATENCIONCLIENTES",
        "COSTOLINEAINALAMBRICA", "FINFERIOR", "FSUPERIOR", "COSTOSHELF", "COSTOTARJETAENERGIA", "COSTOTARJETACOMUN",
        "COSTOTARJETAINTERFAZ", "COSTOTARJETAANTENA", "COSTODISTRIBUIDOR", "COSTORACK", "COSTOAGESTIONLOCAL",
        "COSTOTERMINAL1LINEA", "COSTOTERMINAL2LINEA", "COSTOTERMINAL4LINEA", "COSTOGESTIONCENTRAL", "COSTOREPUESTO",
        "COSTOSITESURVEY", "COSTOENTRENAMIENTO", "COSTOINSTALACION", "CANTTRAFICO", "IDOPERADORDESTINO",
        "PORCANALIZACION", "NIVELCERAUNICO", "CANTARMARIOS", "REDMURAL"};
    return s;
}

// Degrees, minutes and seconds, as the whole upper-cased value.
const QRegularExpression& patronCoordenada()
{
    static const QRegularExpression r(QStringLiteral("^\\s*((\\d{1,3}|(-\\d{1,3}))(°|:)([0-5][0-9]|[0-9])('|:)(([0-5]["
                                                     "0-9]|[0-9])|(([0-5][0-9]|[0-9]).\\d{0,3}))\"{0,1})\\s*$"));
    return r;
}

// Columns the import stamps on every row, mapped or not: the version, the load mark
// and the temporary central codes the rules and the accept select rows by.
const QStringList& columnasSelladas()
{
    static const QStringList c = {QStringLiteral("IdVersion"), QStringLiteral("Loaded"), QStringLiteral("CodCentral"),
        QStringLiteral("CodCentralSuperior"), QStringLiteral("CodCentralOrigen"), QStringLiteral("CodCentralDestino")};
    return c;
}

} // namespace

double LeerNumero(const QString& texto, bool* ok)
{
    bool dummy = false;
    return TextoANumero(texto, Regional::Actual().decimal, ok ? ok : &dummy);
}

QString EscribirNumero(double valor)
{
    return NumeroATexto(valor, Regional::Actual().decimal);
}

QStringList Normalizador::ColumnasQueLlena(const QString& tabla)
{
    QStringList r;
    const Tabla* t = Esquema::Buscar(tabla);
    if (!t)
        return r;
    QStringList posibles = columnasSelladas();
    posibles << QStringLiteral("IdCentralDestino");
    if (tabla.compare(QStringLiteral("BUCLESPRIM"), Qt::CaseInsensitive) == 0)
        posibles << QStringLiteral("TipoRed");
    for (const QString& c : posibles)
        if (c.compare(QLatin1String("IdVersion"), Qt::CaseInsensitive) != 0
            && c.compare(QLatin1String("Loaded"), Qt::CaseInsensitive) != 0 && t->tieneColumna(c))
            r << t->columna(c)->nombre;
    return r;
}

namespace {

// What the normaliser does with a column, from its name (compared without case).
enum Rol : std::uint32_t {
    RolNumerico = 1u << 0,
    RolFrecuencia = 1u << 1, // FINFERIOR, FSUPERIOR: -1 when not a number
    RolCantArmarios = 1u << 2,
    RolLocalidad = 1u << 3, // IDLOCALIDAD, IDLOCALIDADDESTINO, IDLOCALIDADORIGEN
    RolCoordX = 1u << 4,
    RolCoordY = 1u << 5,
    RolServicio = 1u << 6,
    RolIdVersion = 1u << 7,
    RolLoaded = 1u << 8,
    RolCodOrigen = 1u << 9,
    RolCodDestino = 1u << 10,
    RolCodCentral = 1u << 11,
    RolCodSuperior = 1u << 12,
    RolTipoRuta = 1u << 13,
    RolTipoRed = 1u << 14,
    RolIdCentralDestino = 1u << 15,
    RolIdOperador = 1u << 16,
    RolIdLocalidad = 1u << 17,
    RolLocalidadDestino = 1u << 18,
    RolLocalidadOrigen = 1u << 19,
    RolPico = 1u << 20, // a traffic peak, "pico" + 1 to 4 + month 01 to 12: kept as given
};

std::uint32_t RolDeNombre(const QString& nombre)
{
    const QString n = nombre.toUpper();
    std::uint32_t r = 0;
    if (columnasNumericas().contains(n))
        r |= RolNumerico;
    static const QRegularExpression pico(QStringLiteral("^PICO[1-4](0[1-9]|1[0-2])$"));
    if (n.startsWith(QLatin1String("PICO")) && pico.match(n).hasMatch())
        r |= RolPico;
    static const QHash<QString, std::uint32_t> roles = {{QStringLiteral("FINFERIOR"), RolFrecuencia},
        {QStringLiteral("FSUPERIOR"), RolFrecuencia}, {QStringLiteral("CANTARMARIOS"), RolCantArmarios},
        {QStringLiteral("IDLOCALIDAD"), RolLocalidad | RolIdLocalidad},
        {QStringLiteral("IDLOCALIDADDESTINO"), RolLocalidad | RolLocalidadDestino},
        {QStringLiteral("IDLOCALIDADORIGEN"), RolLocalidad | RolLocalidadOrigen}, {QStringLiteral("COORDX"), RolCoordX},
        {QStringLiteral("COORDY"), RolCoordY}, {QStringLiteral("SERVICIO"), RolServicio},
        {QStringLiteral("IDVERSION"), RolIdVersion}, {QStringLiteral("LOADED"), RolLoaded},
        {QStringLiteral("CODCENTRALORIGEN"), RolCodOrigen}, {QStringLiteral("CODCENTRALDESTINO"), RolCodDestino},
        {QStringLiteral("CODCENTRAL"), RolCodCentral}, {QStringLiteral("CODCENTRALSUPERIOR"), RolCodSuperior},
        {QStringLiteral("TIPORUTA"), RolTipoRuta}, {QStringLiteral("TIPORED"), RolTipoRed},
        {QStringLiteral("IDCENTRALDESTINO"), RolIdCentralDestino}, {QStringLiteral("IDOPERADOR"), RolIdOperador}};
    return r | roles.value(n, 0);
}

// An integer as QString::number writes it, without going through the locale code.
QString TextoEntero(int n)
{
    char16_t buf[12];
    int k = 12;
    unsigned u = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        buf[--k] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        buf[--k] = u'-';
    return QString(reinterpret_cast<const QChar*>(buf + k), 12 - k);
}

// A text that needs no upper-casing: no lower-case ASCII letter and nothing beyond ASCII.
bool SinMinusculas(const QString& v)
{
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'a' && u <= u'z'))
            return false;
    }
    return true;
}

} // namespace

bool NumeroCanonico(const QString& v, QChar decimal)
{
    const qsizetype n = v.size();
    if (n == 0 || n > 17)
        return false;
    const QChar* s = v.constData();
    qsizetype sep = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9')
            continue;
        if (s[i] == decimal && sep < 0) {
            sep = i;
            continue;
        }
        return false;
    }
    const qsizetype entero = sep < 0 ? n : sep;
    if (entero == 0 || (entero > 1 && s[0] == u'0'))
        return false;
    if (sep >= 0 && (sep == n - 1 || s[n - 1] == u'0'))
        return false;
    // Significant digits, from the first non-zero one.
    qsizetype primero = 0;
    while (primero < n && (s[primero] == u'0' || primero == sep))
        ++primero;
    if (primero == n)
        return n == 1; // "0"
    const qsizetype significativos = n - primero - (sep > primero ? 1 : 0);
    if (significativos > 15)
        return false;
    // 0,000d is the smallest value written without an exponent.
    return !(sep == 1 && primero - 2 > 3);
}

struct Normalizador::Datos {
    ContextoCargue contexto;
    int codigoTemporal = 0;
    int codigoTemporalSuperior = 0;
    bool sustituir = false;
    bool tablaPrimaria = false; // the primary loops, whose rows carry TipoRed = P
    QStringList sellar; // columns of the table the row must carry
    std::vector<std::uint32_t> rolesSellar;
    // (operator, locality upper-cased) -> managing locality
    QHash<QPair<int, QString>, QString> gestion;
    QChar decimal;
    QString aviso; // of the last row
    QString textoVersion; // IdVersion as the rows carry it
    // The load's columns and, by place, the role the rules apply to each (none to a
    // column a rule writes only when it needs it).
    DisposicionFila disposicion;
    std::vector<std::uint32_t> roles;
    // The first place of each role (by its bit), or -1.
    std::array<int, 32> primero{};
};

Normalizador::Normalizador(Conexion& con, ContextoCargue contexto)
    : d(new Datos{std::move(contexto)})
{
    const QVariant& adj = d->contexto.localidadesAdjuntas;
    d->sustituir = adj.isNull() || !adj.isValid() || adj.toInt() != 0;
    d->decimal = Regional::Actual().decimal;
    d->textoVersion = QString::number(d->contexto.idVersion);
    d->tablaPrimaria = d->contexto.tabla.compare(QStringLiteral("BUCLESPRIM"), Qt::CaseInsensitive) == 0;
    d->primero.fill(-1);
    if (const Tabla* t = Esquema::Buscar(d->contexto.tabla))
        for (const QString& c : columnasSelladas())
            if (t->tieneColumna(c)) {
                d->sellar << c;
                d->rolesSellar.push_back(RolDeNombre(c));
            }
    if (d->sustituir) {
        Consulta q(con);
        q.Add(QStringLiteral("SELECT IdOperador, IdLocalidad, IdLocalidadGestion FROM LocalidadesAdjuntas"));
        q.Open();
        while (q.Next())
            d->gestion.insert({q.Value(0).toInt(), q.Value(1).toString().toUpper()}, q.Value(2).toString());
    }
}

Normalizador::~Normalizador()
{
    delete d;
}

void Normalizador::FijarSeparadorDecimal(QChar decimal)
{
    d->decimal = decimal;
}

DisposicionFila::DisposicionFila(std::vector<QString> mapeadas, const std::vector<QString>& llenadas)
    : m_nombres(std::move(mapeadas))
    , m_mapeadas(m_nombres.size())
{
    m_nombres.insert(m_nombres.end(), llenadas.begin(), llenadas.end());
}

qsizetype DisposicionFila::Indice(const QString& nombre) const
{
    for (std::size_t i = 0; i < m_nombres.size(); ++i)
        if (m_nombres[i].compare(nombre, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    return -1;
}

const DisposicionFila& Normalizador::Disponer(const QStringList& columnas)
{
    std::vector<QString> mapeadas(columnas.begin(), columnas.end());
    std::vector<QString> llenadas;
    d->roles.clear();
    std::uint32_t presentes = 0;
    for (const QString& n : mapeadas) {
        d->roles.push_back(RolDeNombre(n));
        presentes |= d->roles.back();
    }
    // Whatever the rules write goes after the mapped columns: `rol` is what the rules
    // find the column by, `reglas` the role they apply to it row by row.
    std::vector<std::uint32_t> buscados = d->roles;
    const auto agregar = [&](const QString& nombre, std::uint32_t rol, std::uint32_t reglas) {
        llenadas.push_back(nombre);
        buscados.push_back(rol);
        d->roles.push_back(reglas);
        presentes |= rol;
    };
    for (qsizetype k = 0; k < d->sellar.size(); ++k)
        if (!(presentes & d->rolesSellar[std::size_t(k)]))
            agregar(d->sellar[k], d->rolesSellar[std::size_t(k)], d->rolesSellar[std::size_t(k)]);
    if (d->tablaPrimaria && !(presentes & RolTipoRed))
        agregar(QStringLiteral("TipoRed"), RolTipoRed, RolTipoRed);
    // Written only by the rule that needs them: a bad coordinate's code, an "I" route's
    // destination; empty in every other row.
    if ((presentes & (RolCoordX | RolCoordY)) && !(presentes & RolCodCentral))
        agregar(QStringLiteral("CodCentral"), RolCodCentral, 0);
    if ((presentes & RolTipoRuta) && !(presentes & RolIdCentralDestino))
        agregar(QStringLiteral("IdCentralDestino"), RolIdCentralDestino, 0);

    d->primero.fill(-1);
    for (std::size_t i = buscados.size(); i-- > 0;)
        for (std::uint32_t r = buscados[i]; r != 0; r &= r - 1)
            d->primero[std::size_t(std::countr_zero(r))] = int(i);
    d->disposicion = DisposicionFila(std::move(mapeadas), llenadas);
    return d->disposicion;
}

bool Normalizador::Normalizar(FilaImportada& fila)
{
    // The temporary codes never take the values of the coordinate error codes.
    do {
        --d->codigoTemporal;
        --d->codigoTemporalSuperior;
    } while (esCodigoError(d->codigoTemporal));

    if (!d->aviso.isEmpty())
        d->aviso.clear();
    const DisposicionFila& disposicion = d->disposicion;
    const std::size_t mapeadas = disposicion.mapeadas();
    // The columns the rules fill start empty, whatever a row before left in them.
    fila.resize(disposicion.size());
    for (std::size_t i = mapeadas; i < fila.size(); ++i)
        if (!fila[i].isEmpty())
            fila[i].clear();
    int negativos = 0;
    bool vacia = true;
    for (std::size_t i = 0; i < mapeadas; ++i)
        if (!fila[i].isEmpty())
            vacia = false;
    if (vacia)
        return false;

    // The first column with the role, or null.
    const auto buscar = [&](std::uint32_t rol) -> QString* {
        const int k = d->primero[std::size_t(std::countr_zero(rol))];
        return k < 0 ? nullptr : &fila[std::size_t(k)];
    };

    const bool tablaPrimaria = d->tablaPrimaria;
    QString temporal, temporalSuperior;
    const auto textoTemporal = [&]() -> const QString& {
        if (temporal.isNull())
            temporal = TextoEntero(d->codigoTemporal);
        return temporal;
    };
    const auto textoTemporalSuperior = [&]() -> const QString& {
        if (temporalSuperior.isNull())
            temporalSuperior = TextoEntero(d->codigoTemporalSuperior);
        return temporalSuperior;
    };
    const auto ponerCodigo = [&](int codigo) {
        if (QString* cc = buscar(RolCodCentral))
            *cc = QString::number(codigo);
    };

    for (std::size_t i = 0; i < fila.size(); ++i) {
        const std::uint32_t rol = d->roles[i];
        // The column's text is rewritten only when a rule changes it: until then `v`
        // reads the row's own string.
        QString nuevo;
        bool cambiado = false;
        const auto v = [&]() -> const QString& { return cambiado ? nuevo : fila[i]; };
        const auto poner = [&](QString t) {
            nuevo = std::move(t);
            cambiado = true;
        };
        if (!SinMinusculas(v()))
            poner(v().toUpper());
        // Codes and values with blanks around them are the same codes and values.
        if (!v().isEmpty() && (v().front().isSpace() || v().back().isSpace()))
            poner(v().trimmed());

        if ((rol & RolCantArmarios) && v().isEmpty())
            poner(QStringLiteral("1"));
        if ((rol & RolNumerico) && !NumeroCanonico(v(), d->decimal)) {
            bool ok = false;
            // Thousands grouped as the program's own screens write them are read too.
            const double x = v().isEmpty() ? 0.0 : TextoANumeroAgrupado(v(), d->decimal, &ok);
            if (ok) {
                poner(NumeroATexto(std::fabs(x), d->decimal));
                if (x < 0 && negativos++ == 0)
                    d->aviso = QStringLiteral("el valor negativo \"%1\" de la columna %2 se guarda como %3")
                                   .arg(fila[i].trimmed(), disposicion.nombre(i), v());
            } else if (v().isEmpty() || (rol & RolFrecuencia))
                poner((rol & RolFrecuencia) ? QStringLiteral("-1") : QStringLiteral("0"));
            // A value that is not a number stays as it came: the posting refuses the row,
            // naming the column and the value, instead of storing 0.
        }
        // A negative peak is stored as the file gives it, and said.
        if ((rol & RolPico) && !v().isEmpty()) {
            bool ok = false;
            if (TextoANumero(v(), d->decimal, &ok) < 0 && ok && negativos++ == 0)
                d->aviso = QStringLiteral("el pico de tráfico negativo \"%1\" de la columna %2 se guarda como viene")
                               .arg(v(), disposicion.nombre(i));
        }
        // A four-character locality code lost its leading zero in a spreadsheet.
        if ((rol & RolLocalidad) && v().size() == 4)
            poner(QLatin1Char('0') + v());
        if (rol & (RolCoordX | RolCoordY)) {
            const bool x = rol & RolCoordX;
            const int larga = x ? kCoordXLarga : kCoordYLarga;
            if (v().size() > 15)
                ponerCodigo(larga);
            else if (!patronCoordenada().match(v()).hasMatch()) {
                const QString* cc = buscar(RolCodCentral);
                if (!cc || *cc != QString::number(larga))
                    ponerCodigo(x ? kCoordXInvalida : kCoordYInvalida);
            }
        }
        if ((rol & RolServicio) && v().isEmpty())
            poner(QStringLiteral("TPBCL"));
        if (rol & RolIdVersion)
            poner(d->textoVersion);
        if (rol & RolLoaded)
            poner(QStringLiteral("1"));
        if (rol & RolCodOrigen)
            poner(textoTemporal());
        if (rol & RolCodDestino)
            poner(textoTemporalSuperior());
        if (rol & RolCodCentral) {
            // A coordinate checked earlier in the row may have written its code already.
            const QString& actual = fila[i];
            if (!esCodigoError(actual) && !esCodigoError(v()))
                poner(textoTemporal());
        }
        if (rol & RolCodSuperior)
            poner(textoTemporalSuperior());
        if ((rol & RolTipoRuta) && v() == QLatin1String("I")) {
            QString* dest = buscar(RolIdCentralDestino);
            if (dest && dest->isEmpty())
                *dest = QStringLiteral("X");
        }
        if ((rol & RolCantArmarios) && v() == QLatin1String("0"))
            poner(QStringLiteral("1"));
        if ((rol & RolTipoRed) && tablaPrimaria)
            poner(QStringLiteral("P"));
        if (cambiado)
            fila[i] = std::move(nuevo);
    }

    if (d->sustituir && !d->gestion.isEmpty()) {
        // Adjoining localities are stored under the locality that manages them.
        const QString* op = buscar(RolIdOperador);
        QString* loc = buscar(RolIdLocalidad);
        if (op && loc) {
            bool ok = false;
            const double o = TextoANumero(*op, d->decimal, &ok);
            const auto it = d->gestion.constFind({ok ? int(o) : 0, loc->toUpper()});
            if (ok && it != d->gestion.constEnd()) {
                const QString g = it.value();
                *loc = g;
                for (const std::uint32_t otra : {std::uint32_t(RolLocalidadDestino), std::uint32_t(RolLocalidadOrigen)})
                    if (QString* c = buscar(otra))
                        *c = g;
            }
        }
    }
    if (negativos > 1)
        d->aviso += QStringLiteral(" (y %1 valor(es) negativo(s) más en la fila)").arg(negativos - 1);
    return true;
}

const QString& Normalizador::AvisoFila() const
{
    return d->aviso;
}

int Normalizador::CodigoTemporal() const
{
    return d->codigoTemporal;
}

int Normalizador::CodigoTemporalSuperior() const
{
    return d->codigoTemporalSuperior;
}

} // namespace peln::importar
