package com.company.zuninterface;

import java.io.PrintStream;
import java.net.ConnectException;
import java.net.URI;
import java.net.UnknownHostException;
import java.net.http.HttpClient;
import java.net.http.HttpConnectTimeoutException;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.net.http.HttpTimeoutException;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.concurrent.CompletionException;

/**
 * The reference host for a desktop Java VM: requests through java.net.http (which phones lack:
 * a phone build uses {@link PortableHost} or its own), the rest as {@link SandboxHost}.
 */
public class DesktopHost extends SandboxHost {
    private final HttpClient http;

    public DesktopHost() {
        this(System.out);
    }

    public DesktopHost(PrintStream out) {
        super(out);
        this.http = HttpClient.newBuilder().connectTimeout(Duration.ofSeconds(10)).build();
    }

    @Override
    public void request(String tag, String url, String headers, String extra, String postData,
            String contentType, int option) {
        HttpRequest built;
        try {
            built = buildRequest(url, headers, postData, contentType);
        } catch (IllegalArgumentException refused) {
            ZUNInterface.answerRequest(tag, BAD_REQUEST, "", "{}", "");
            return;
        }
        http.sendAsync(built, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8))
                .whenComplete((response, failure) -> {
                    if (failure != null) {
                        ZUNInterface.answerRequest(tag, codeForFailure(failure), "", "{}", "");
                        return;
                    }
                    String prefix =
                            response.headers().firstValue("X-Zun-Hash-Prefix").orElse("");
                    ZUNInterface.answerRequest(tag, codeForStatus(response.statusCode()),
                            response.body(), headersJson(response.headers().map()), prefix);
                });
    }

    static HttpRequest buildRequest(String url, String headers, String postData,
            String contentType) {
        URI uri = checkedUri(url);
        HttpRequest.Builder builder = HttpRequest.newBuilder(uri).timeout(Duration.ofSeconds(20));
        String[] header = headerOf(headers);
        if (header != null) {
            builder.header(header[0], header[1]);
        }
        if (postData.isEmpty()) {
            builder.GET();
        } else {
            String type = contentTypeOf(contentType);
            if (!type.isEmpty()) {
                builder.header("Content-Type", type);
            }
            builder.POST(HttpRequest.BodyPublishers.ofString(postData, StandardCharsets.UTF_8));
        }
        return builder.build();
    }

    static int codeForFailure(Throwable failure) {
        Throwable cause = failure instanceof CompletionException && failure.getCause() != null
                ? failure.getCause()
                : failure;
        if (cause instanceof HttpConnectTimeoutException || cause instanceof HttpTimeoutException) {
            return TIMED_OUT;
        }
        if (cause instanceof UnknownHostException) {
            return HOST_NOT_FOUND;
        }
        if (cause instanceof ConnectException) {
            return CONNECT_FAILED;
        }
        return TRANSFER_FAILED;
    }
}
