#pragma once
// The one design of the master-data windows: a search field for the record's
// key, the record's fields, the record keyboard protocol, four record buttons, a
// browse navigator, the list report, help, "&Cerrar" and the mode in the status
// bar. Each window class gives its key, its fields and its protocol parameters.

#include "data/windows/VentanaMdi.h"

#include <QList>
#include <functional>

class QFrame;
class QGridLayout;
class QPushButton;

namespace peln {

class BusquedaDatos;
class BusquedaDialogoDatos;
class CasillaDatos;
class DataSet;
class DatosMaestros;
class EditDatos;
class EditNumerico;
class Navegador;
enum class BotonNavegador;

// How the search field treats what is typed.
enum class FormaClave { Libre, Mayusculas, SoloDigitos };

struct ClaveMaestra {
    QString etiqueta; // "&Linea"
    QString campo; // key column
    DataSet* origen = nullptr; // what the search dialog lists
    QString mostrado; // the column the dialog searches by
    FormaClave forma = FormaClave::Libre;
    int largo = 0; // characters the key column holds
};

class VentanaMaestra : public VentanaMdi {
    Q_OBJECT
public:
    VentanaMaestra(UntUtilities& kit, const QString& titulo, const QString& temaAyuda, const QString& fuente,
        const QString& reporte, const ClaveMaestra& clave, QWidget* parent = nullptr);

    DatosMaestros& Datos() const { return m_datos; }
    DataSource* Fuente() const;

    // "&Reporte": the window's list report.
    void bbReporteClick();
    // When set, called in place of previewing the report (tests).
    std::function<void(const QString& reporte)> AlVerReporte;

    QFrame* Panel;
    QWidget* Panel01; // the key and the fields: the panel the protocol binds
    QWidget* Panel02; // navigator and buttons, inside Panel01
    BusquedaDialogoDatos* dbeId;
    Navegador* DBNavigator;
    QPushButton *bbEdit, *bbSave, *bbCancel, *bbDelete, *bbHelp, *bbReporte, *bbCerrar;

protected:
    // Fields of the record, in tab order (the key is 0), each with its caption.
    EditDatos* Texto(const QString& etiqueta, const char* nombre, const char* campo);
    EditNumerico* Numero(const QString& etiqueta, const char* nombre, const char* campo);
    CasillaDatos* Casilla(const QString& etiqueta, const char* nombre, const char* campo);
    BusquedaDatos* Busqueda(const QString& etiqueta, const char* nombre, const char* campo, DataSet* origen,
        const QString& clave, const QString& mostrado);
    // The protocol's parameters; the controls listed hand their keys to it.
    void Protocolizar(const QString& entidad, bool claveAutomatica, QWidget* focoNuevo, QWidget* focoEditar,
        const QList<QWidget*>& reenvian);
    void BotonesNavegador(const QList<BotonNavegador>& botones);
    // Reads a data set again, leaving an edit in progress and the current record as they are;
    // "open" leaves an open one alone.
    static void Reabrir(DataSet& ds);
    static void Abrir(DataSet& ds);

private:
    void agregar(QWidget* control, const QString& etiqueta, const char* nombre, const char* campo);

    DatosMaestros& m_datos;
    QString m_fuente;
    QString m_reporte;
    QGridLayout* m_rejilla;
    int m_orden = 1;
};

} // namespace peln
