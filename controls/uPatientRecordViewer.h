#pragma once
// A patient's electronic medical record: the hospital's record pages in the embedded viewer, or the
// patient-view platform through the host's browser or the desktop's handler ("YJ_Medicalinfo").

#include <QString>

class Query;

// Query may be null; InOutFlag "0" outpatient, anything else inpatient, empty: the query's MZZYBZ.
// An address that is not http or https is never opened ("查看病历有误").
void ShowPatientRecordViewer(Query* query, QString inOutFlag, double patientId, double visitId);
