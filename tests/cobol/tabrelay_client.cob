      *> A COBOL client of the libraries, as an application program on
      *> Linux uses them: it keeps a customer file as a MariaDB table
      *> through CALL "TABRELAY" with an FCD built in WORKING-STORAGE,
      *> then calls KITBAG and MNULFIM. Every step shows its result;
      *> a result other than the one expected is shown with the one
      *> expected and counted, and the count is the exit code.
      *>
      *> The MySQL file name comes from the environment variable
      *> ARQUIVO_CLIENTES; the table (codigo CHAR(6) prime key, nome
      *> CHAR(30) alternate key, saldo DECIMAL(9,2), desde DATE) must
      *> exist and be empty.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. TABCLI.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
      *> The File Control Description: 100 bytes, numbers big-endian
      *> (BINARY), addresses native 4-byte fields. cobc on a 64-bit
      *> host makes a POINTER 8 bytes, so an address goes through
      *> PONTEIRO-BYTES into the FCD's PIC X(4) fields.
       01 FCD.
          05 FCD-STATUS         PIC XX.
          05 FILLER             PIC X(3)  VALUE LOW-VALUES.
          05 FCD-ORGANIZATION   PIC X     VALUE X"FF".
          05 FCD-ACCESS-MODE    PIC X     VALUE LOW-VALUE.
          05 FCD-OPEN-MODE      PIC X     VALUE X"80".
          05 FILLER             PIC X(3)  VALUE LOW-VALUES.
          05 FCD-NAME-LENGTH    PIC 9(4)  BINARY VALUE 0.
          05 FILLER             PIC X(11) VALUE LOW-VALUES.
          05 FCD-LOCK-MODE      PIC X     VALUE LOW-VALUE.
          05 FILLER             PIC X(3)  VALUE LOW-VALUES.
          05 FCD-HANDLE         PIC X(4)  VALUE LOW-VALUES.
          05 FILLER             PIC X(2)  VALUE LOW-VALUES.
          05 FCD-OWNERSHIP      PIC X     VALUE LOW-VALUE.
          05 FILLER             PIC X(3)  VALUE LOW-VALUES.
          05 FCD-MAX-REC-LENGTH PIC 9(4)  BINARY VALUE 46.
          05 FILLER             PIC X(12) VALUE LOW-VALUES.
          05 FCD-KEY-ID         PIC 9(4)  BINARY VALUE 0.
          05 FCD-KEY-LENGTH     PIC 9(4)  BINARY VALUE 0.
          05 FCD-RECORD-ADDR    PIC X(4)  VALUE LOW-VALUES.
          05 FCD-NAME-ADDR      PIC X(4)  VALUE LOW-VALUES.
          05 FCD-KEY-BLOCK-ADDR PIC X(4)  VALUE LOW-VALUES.
          05 FILLER             PIC X(32) VALUE LOW-VALUES.
       01 PONTEIRO              USAGE POINTER.
       01 PONTEIRO-BYTES REDEFINES PONTEIRO PIC X(8).

       01 OPERACAO.
          05 FILLER             PIC X VALUE X"FA".
          05 OPERACAO-COD       PIC X.
       01 OP-ABRE-IO            PIC X VALUE X"02".
       01 OP-FECHA              PIC X VALUE X"80".
       01 OP-GRAVA              PIC X VALUE X"F3".
       01 OP-REGRAVA            PIC X VALUE X"F4".
       01 OP-EXCLUI             PIC X VALUE X"F7".
       01 OP-LE-CHAVE           PIC X VALUE X"F6".
       01 OP-LE-PROXIMO         PIC X VALUE X"F5".
       01 OP-POSICIONA-NL       PIC X VALUE X"EB".

       01 NOME-ARQUIVO          PIC X(64).

       01 CLIENTE.
          05 CLI-CODIGO         PIC X(6).
          05 CLI-NOME           PIC X(30).
          05 CLI-SALDO          PIC S9(7)V99 COMP-3.
          05 CLI-DESDE          PIC 9(8) COMP-3.

       01 SALDO-EDITADO         PIC -(7)9.99.
       01 DATA-EDITADA          PIC 9(8).
       01 MENSAGEM              PIC X(1024).

       01 ETAPA                 PIC X(24).
       01 RESULTADO             PIC X(80).
       01 ESPERADO              PIC X(80).
       01 PONTO                 PIC 99.
       01 FALHAS                PIC 99 VALUE 0.

       01 DATA-INICIO           PIC X(8) VALUE "31012024".
       01 DATA-VENCIMENTO       PIC X(8) VALUE SPACES.
       01 DIAS                  PIC X(5) VALUE "00030".
       01 TAMANHO               PIC 9(8) BINARY.
       01 TAMANHO-EDITADO       PIC 9(3).
       01 TEXTO                 PIC X(200).
       01 FIM-TEXTO             PIC X(4).

       PROCEDURE DIVISION.
       PRINCIPAL.
           ACCEPT NOME-ARQUIVO FROM ENVIRONMENT "ARQUIVO_CLIENTES"
           MOVE FUNCTION LENGTH(FUNCTION TRIM(NOME-ARQUIVO TRAILING))
             TO FCD-NAME-LENGTH
           MOVE LOW-VALUES TO PONTEIRO-BYTES
           SET PONTEIRO TO ADDRESS OF NOME-ARQUIVO
           MOVE PONTEIRO-BYTES(1:4) TO FCD-NAME-ADDR
           SET PONTEIRO TO ADDRESS OF CLIENTE
           MOVE PONTEIRO-BYTES(1:4) TO FCD-RECORD-ADDR

           MOVE "OPEN I-O" TO ETAPA
           MOVE OP-ABRE-IO TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE
           IF FCD-STATUS = "00"
              PERFORM ARQUIVO-CLIENTES
           END-IF

           PERFORM UTILITARIOS
           DISPLAY "FALHAS: " FALHAS
           MOVE FALHAS TO RETURN-CODE
           STOP RUN.

       ARQUIVO-CLIENTES.
           MOVE "000103" TO CLI-CODIGO
           MOVE "CARLA MENDES" TO CLI-NOME
           MOVE 12345.67 TO CLI-SALDO
           MOVE 20150312 TO CLI-DESDE
           PERFORM GRAVA-CLIENTE
           MOVE "000101" TO CLI-CODIGO
           MOVE "ANA PEREIRA" TO CLI-NOME
           MOVE 2500 TO CLI-SALDO
           MOVE 20120105 TO CLI-DESDE
           PERFORM GRAVA-CLIENTE
           MOVE "000104" TO CLI-CODIGO
           MOVE "DANIEL ALVES" TO CLI-NOME
           MOVE 0 TO CLI-SALDO
           MOVE 20210720 TO CLI-DESDE
           PERFORM GRAVA-CLIENTE
           MOVE "000102" TO CLI-CODIGO
           MOVE "BRUNO SOUZA" TO CLI-NOME
           MOVE -45.10 TO CLI-SALDO
           MOVE 20191130 TO CLI-DESDE
           PERFORM GRAVA-CLIENTE

           MOVE "000102" TO CLI-CODIGO
           PERFORM LE-CLIENTE
           MOVE "00 BRUNO SOUZA -45.10 20191130" TO ESPERADO
           PERFORM CONFERE

      *>   By name (the alternate key, key id 1), from the lowest name.
           MOVE "START NOME >=" TO ETAPA
           MOVE SPACES TO CLIENTE
           MOVE 1 TO FCD-KEY-ID
           MOVE OP-POSICIONA-NL TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE
           MOVE "READ NEXT" TO ETAPA
           MOVE SPACES TO RESULTADO
           MOVE 1 TO PONTO
           PERFORM UNTIL FCD-STATUS NOT = "00" OR PONTO > 70
              MOVE OP-LE-PROXIMO TO OPERACAO-COD
              PERFORM CHAMA-TABRELAY
              IF FCD-STATUS = "00"
                 STRING CLI-CODIGO " " DELIMITED BY SIZE
                   INTO RESULTADO WITH POINTER PONTO
              ELSE
                 STRING FCD-STATUS DELIMITED BY SIZE
                   INTO RESULTADO WITH POINTER PONTO
              END-IF
           END-PERFORM
           MOVE "000101 000102 000103 000104 10" TO ESPERADO
           PERFORM CONFERE
           MOVE 0 TO FCD-KEY-ID

           MOVE "000103" TO CLI-CODIGO
           PERFORM LE-CLIENTE
           MOVE "00 CARLA MENDES 12345.67 20150312" TO ESPERADO
           PERFORM CONFERE
           MOVE "REWRITE 000103" TO ETAPA
           MOVE -1500.75 TO CLI-SALDO
           MOVE OP-REGRAVA TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE
           MOVE "000103" TO CLI-CODIGO
           MOVE ZERO TO CLI-SALDO
           PERFORM LE-CLIENTE
           MOVE "00 CARLA MENDES -1500.75 20150312" TO ESPERADO
           PERFORM CONFERE

           MOVE "DELETE 000104" TO ETAPA
           MOVE "000104" TO CLI-CODIGO
           MOVE OP-EXCLUI TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE

           MOVE "000999" TO CLI-CODIGO
           PERFORM LE-CLIENTE
           MOVE "23" TO RESULTADO
           MOVE "23" TO ESPERADO
           IF FCD-STATUS NOT = "23"
              MOVE FCD-STATUS TO RESULTADO
           END-IF
           PERFORM CONFERE

           MOVE "CLOSE" TO ETAPA
           MOVE OP-FECHA TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE.

       GRAVA-CLIENTE.
           MOVE SPACES TO ETAPA
           STRING "WRITE " CLI-CODIGO DELIMITED BY SIZE INTO ETAPA
           MOVE OP-GRAVA TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE FCD-STATUS TO RESULTADO
           MOVE "00" TO ESPERADO
           PERFORM CONFERE.

      *> Reads CLI-CODIGO by the prime key; RESULTADO gets the status,
      *> the name, the balance and the date as COBOL sees them.
       LE-CLIENTE.
           MOVE SPACES TO ETAPA
           STRING "READ " CLI-CODIGO DELIMITED BY SIZE INTO ETAPA
           MOVE OP-LE-CHAVE TO OPERACAO-COD
           PERFORM CHAMA-TABRELAY
           MOVE CLI-SALDO TO SALDO-EDITADO
           MOVE CLI-DESDE TO DATA-EDITADA
           MOVE SPACES TO RESULTADO
           STRING FCD-STATUS " " DELIMITED BY SIZE
                  CLI-NOME DELIMITED BY "  "
                  " " FUNCTION TRIM(SALDO-EDITADO)
                  " " DATA-EDITADA DELIMITED BY SIZE
             INTO RESULTADO.

       UTILITARIOS.
           MOVE "KITBAG" TO ETAPA
           CALL "KITBAG"
           MOVE RETURN-CODE TO TAMANHO-EDITADO
           MOVE TAMANHO-EDITADO TO RESULTADO
           MOVE "000" TO ESPERADO
           PERFORM CONFERE

           MOVE "DtVenc 31012024 +30" TO ETAPA
           CALL "DtVenc" USING DATA-INICIO DATA-VENCIMENTO DIAS
           MOVE DATA-VENCIMENTO TO RESULTADO
           MOVE "01032024" TO ESPERADO
           PERFORM CONFERE

      *>   JustLeftLow calls JustLeft by name for a text that starts
      *>   with a blank, and ends the text with a NUL.
           MOVE "JustLeftLow" TO ETAPA
           MOVE 10 TO TAMANHO
           MOVE "   ABC DE" TO TEXTO
           CALL "JustLeftLow" USING TAMANHO TEXTO
           PERFORM MOSTRA-TEXTO
           MOVE "007 [ABC DE ] NUL" TO ESPERADO
           PERFORM CONFERE

           MOVE "MNULFIM" TO ETAPA
           MOVE 10 TO TAMANHO
           MOVE "AB CD     XY" TO TEXTO
           CALL "MNULFIM" USING TAMANHO TEXTO
           PERFORM MOSTRA-TEXTO
           IF TEXTO(6:5) = LOW-VALUES AND TEXTO(11:2) = "XY"
              STRING " NULS XY" DELIMITED BY SIZE
                INTO RESULTADO WITH POINTER PONTO
           END-IF
           MOVE "005 [AB CD] NUL NULS XY" TO ESPERADO
           PERFORM CONFERE.

      *> RESULTADO := the length, the text up to it in brackets, and
      *> NUL when the next character is one.
       MOSTRA-TEXTO.
           MOVE TAMANHO TO TAMANHO-EDITADO
           MOVE SPACES TO RESULTADO
           MOVE 1 TO PONTO
           STRING TAMANHO-EDITADO " [" DELIMITED BY SIZE
             INTO RESULTADO WITH POINTER PONTO
           IF TAMANHO > 0
              STRING TEXTO(1:TAMANHO) DELIMITED BY SIZE
                INTO RESULTADO WITH POINTER PONTO
           END-IF
           STRING "]" DELIMITED BY SIZE
             INTO RESULTADO WITH POINTER PONTO
           IF TEXTO(TAMANHO + 1:1) = LOW-VALUE
              STRING " NUL" DELIMITED BY SIZE
                INTO RESULTADO WITH POINTER PONTO
           END-IF.

       CHAMA-TABRELAY.
           CALL "TABRELAY" USING OPERACAO FCD.

      *> Shows ETAPA and RESULTADO; when RESULTADO is not ESPERADO, also
      *> what was expected and TABRELAY's message, and counts a failure.
       CONFERE.
           IF RESULTADO = ESPERADO
              DISPLAY FUNCTION TRIM(ETAPA) ": "
                      FUNCTION TRIM(RESULTADO TRAILING)
           ELSE
              ADD 1 TO FALHAS
              CALL "RETORNAERRO" USING MENSAGEM
              DISPLAY FUNCTION TRIM(ETAPA) ": "
                      FUNCTION TRIM(RESULTADO TRAILING)
                      " <- esperado: " FUNCTION TRIM(ESPERADO TRAILING)
                      " (" FUNCTION TRIM(MENSAGEM TRAILING) ")"
           END-IF.
